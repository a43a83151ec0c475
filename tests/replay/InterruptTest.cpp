// SIGTERM and SIGINT end every mode of the program cleanly, the control channel too, which waits
// on its input when the signal comes.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "RunningCopy.h"
#include "game/GameTestSupport.h"

#ifdef WINGFIRE_EXE

namespace wingfire {
namespace {

using game::test::readFile;
using game::test::TempDir;

bool waitFor(const std::string& path, const std::string& text) {
    for (int i = 0; i < 600; ++i) {
        if (readFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

struct InterruptCase {
    bool offscreen;
    int signal;
};

class InterruptTest : public ::testing::TestWithParam<InterruptCase> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(WINGFIRE_EXE)) GTEST_SKIP() << WINGFIRE_EXE << " is not built";
    }
};

TEST_P(InterruptTest, TheControlChannelEndsCleanlyWhileItWaitsForInput) {
    TempDir dir;
    RunningCopy copy(dir / "data", dir / "out.txt", GetParam().offscreen);
    copy.send("step 300\n");
    ASSERT_TRUE(waitFor(dir / "out.txt", "\"frame\":300")) << readFile(dir / "out.txt");
    // Waiting on its input now: the signal ends the wait, and the program exits as after "quit"
    // (was: SIGTERM killed it, SIGINT was not heard until more input came).
    EXPECT_EQ(copy.signal(GetParam().signal), 0) << readFile(dir / "out.txt");
    // The profile was let go: another copy starts on it.
    RunningCopy next(dir / "data", dir / "next.txt");
    next.send("step 1\n");
    EXPECT_TRUE(waitFor(dir / "next.txt", "\"frame\":1")) << readFile(dir / "next.txt");
    EXPECT_EQ(next.end(false), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, InterruptTest,
                         ::testing::Values(InterruptCase{false, SIGTERM},
                                           InterruptCase{false, SIGINT},
                                           InterruptCase{true, SIGTERM},
                                           InterruptCase{true, SIGINT}),
                         [](const ::testing::TestParamInfo<InterruptCase>& param) {
                             return std::string(param.param.offscreen ? "Offscreen" : "Headless") +
                                    (param.param.signal == SIGTERM ? "Sigterm" : "Sigint");
                         });

}  // namespace
}  // namespace wingfire

#endif  // WINGFIRE_EXE
