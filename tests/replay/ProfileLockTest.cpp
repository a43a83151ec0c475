// Two copies of the program started on one data directory: the second refuses, the first plays
// on with nothing lost.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

struct Outcome {
    int status = -1;
    std::string out;
};

Outcome runWingfire(const std::string& args) {
    TempDir dir;
    const std::string command = "env SDL_AUDIODRIVER=dummy '" + std::string(WINGFIRE_EXE) + "' " +
                                args + " > '" + dir / "out" + "' 2>&1";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(dir / "out")};
}

// Waits until the file holds `text` (a copy's answer).
bool waitFor(const std::string& path, const std::string& text) {
    for (int i = 0; i < 600; ++i) {
        if (readFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class ProfileLockTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(WINGFIRE_EXE)) GTEST_SKIP() << WINGFIRE_EXE << " is not built";
    }
};

TEST_P(ProfileLockTest, ASecondCopyOnOneProfileRefusesAndTheFirstPlaysOn) {
    const bool killFirst = GetParam();
    TempDir dir;
    const std::string data = dir / "data";
    RunningCopy first(data, dir / "first.txt");
    // On to the menus, which load the profile.
    first.send("step 300\n");
    ASSERT_TRUE(waitFor(dir / "first.txt", "\"frame\":300")) << readFile(dir / "first.txt");
    const std::string saveBefore = readFile(data + "/myplane.json");
    const std::string storeBefore = readFile(data + "/UserDefault.sqlite");

    // Every mode that plays on the profile is refused, with one line and status 1.
    for (const char* mode : {"--headless --autoplay", "--headless --frames 30",
                             "--offscreen --frames 5", "--headless --control"}) {
        const Outcome second =
            runWingfire(std::string(mode) + " --data-dir '" + data + "' < /dev/null");
        EXPECT_EQ(second.status, 1) << mode << ": " << second.out;
        EXPECT_NE(second.out.find("wingfire: another copy of Wingfire is playing on the profile"),
                  std::string::npos)
            << mode << ": " << second.out;
        EXPECT_EQ(second.out.find("autopilot"), std::string::npos) << mode << ": " << second.out;
    }
    EXPECT_EQ(readFile(data + "/myplane.json"), saveBefore);
    EXPECT_EQ(readFile(data + "/UserDefault.sqlite"), storeBefore);

    if (killFirst) {
        // The kernel drops the lock of a killed process: no stale lock shuts the player out.
        EXPECT_EQ(first.end(true), 128 + SIGKILL);
    } else {
        first.send("step 120\nquit\n");
        EXPECT_EQ(first.end(false), 0);
        const std::string said = readFile(dir / "first.txt");
        EXPECT_NE(said.find("\"frame\":420"), std::string::npos) << said;
    }
    const Outcome after =
        runWingfire("--headless --autoplay --frames 600 --data-dir '" + data + "'");
    EXPECT_EQ(after.status, 0) << after.out;
    EXPECT_EQ(after.out.find("another copy"), std::string::npos) << after.out;
}

INSTANTIATE_TEST_SUITE_P(FirstCopyEnds, ProfileLockTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Killed" : "Quits";
                         });

// Runs that make a profile of their own lock nothing the player holds.
TEST_F(ProfileLockTest, AReplayOnItsOwnTemporaryProfileIsUnaffected) {
    TempDir dir;
    const std::string data = dir / "data";
    const std::string recording = dir / "run.jsonl";
    ASSERT_EQ(runWingfire("--headless --autoplay --frames 300 --data-dir '" + dir / "rec" +
                          "' --record '" + recording + "'")
                  .status,
              0);
    RunningCopy first(data, dir / "first.txt");
    first.send("step 1\n");
    ASSERT_TRUE(waitFor(dir / "first.txt", "\"frame\":1"));
    const Outcome replay = runWingfire("--headless --replay '" + recording + "'");
    EXPECT_EQ(replay.status, 0) << replay.out;
    EXPECT_EQ(first.end(false), 0);
}

}  // namespace
}  // namespace wingfire

#endif  // WINGFIRE_EXE
