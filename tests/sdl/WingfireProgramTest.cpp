// Runs the desktop program as a player or a script would, and checks what it does and says.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/TempDir.h"
#include "engine/render/Image.h"

#ifdef WINGFIRE_EXE

namespace engine::test {
namespace {

// Skips a test while the program has not been built.
class WingfireProgram : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running at all, so a missing program shows up as
    // skipped tests instead of as wrong statuses.
    void SetUp() override {
        if (!std::filesystem::exists(WINGFIRE_EXE)) GTEST_SKIP() << WINGFIRE_EXE << " is not built";
    }
};

// The status is the exit code, 0 to 255, when the command ended normally. The negative values lie
// outside that range: -1 means it did not exit normally, -2 that there was no program to run.
struct Outcome {
    int status = -1;
    std::string output;  // stdout and stderr
};

// `environment` goes before the program, as `env` takes it ("-u DISPLAY", "A=b").
Outcome runWingfire(const std::string& args, const std::string& environment = "") {
    if (!std::filesystem::exists(WINGFIRE_EXE)) return {-2, "the program is not built"};
    TempDir dir;
    std::string log = dir / "out.txt";
    // The arguments are pasted in unquoted so that the shell splits them, which is why callers put
    // single quotes round their paths. SDL_AUDIODRIVER comes after `environment` because `env`
    // wants its -u options before any assignment. The error stream is redirected last, so that it
    // follows standard output into the log.
    std::string command = "env " + environment + " SDL_AUDIODRIVER=dummy '" +
                          std::string(WINGFIRE_EXE) + "' " + args + " > '" + log + "' 2>&1";
    int raw = std::system(command.c_str());
    Outcome outcome;
    // `std::system` returns a wait status, not an exit code, so it has to be unpacked. A program
    // killed by a signal gives -1, or 128 plus the signal number when the shell reports it, and
    // neither can pass for the 0, 1 or 2 that the tests expect.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.output = readFile(log);
    return outcome;
}

std::optional<Image> loadPng(const std::string& path) {
    std::string bytes = readFile(path);
    return decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST_F(WingfireProgram, HeadlessRunEndsAfterItsFrames) {
    TempDir data;
    Outcome run = runWingfire("--headless --frames 60 --seed 7 --data-dir '" + data.path() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(WingfireProgram, OffscreenRunSavesTheFramesItWasAskedFor) {
    TempDir dir;
    // Screenshot frames count from 1 and the last frame is included: 12 is valid with `--frames
    // 12`, while RefusesWhatItCannotDo expects 6 to be refused with `--frames 5`.
    Outcome run = runWingfire("--offscreen --demo --frame 180x320 --frames 12 --screenshot 3:'" +
                              dir / "a.png" + "' --screenshot 12:'" + dir / "b.png" +
                              "' --data-dir '" + dir.path() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::optional<Image> a = loadPng(dir / "a.png");
    std::optional<Image> b = loadPng(dir / "b.png");
    // This has to be an ASSERT, because the lines below dereference both pictures.
    ASSERT_TRUE(a && b) << run.output;
    EXPECT_EQ(a->width, 180);
    EXPECT_EQ(a->height, 320);
    // The demo's sprites move, so two frames apart differ, and neither is one flat colour.
    EXPECT_NE(a->rgba, b->rgba);
    bool varied = false;
    // Four bytes make a pixel, so the loop compares the red byte of each later pixel with that of
    // the first one and stops at the first difference. A picture that varies only in green or blue
    // would count as flat.
    for (std::size_t i = 4; i < b->rgba.size() && !varied; i += 4)
        varied = b->rgba[i] != b->rgba[0];
    EXPECT_TRUE(varied);
}

TEST_F(WingfireProgram, GameRunsOffscreen) {
    TempDir dir;
    Outcome run = runWingfire("--offscreen --frame 180x320 --frames 90 --screenshot 90:'" +
                              dir / "game.png" + "' --data-dir '" + dir.path() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(loadPng(dir / "game.png").has_value()) << run.output;
}

TEST_F(WingfireProgram, RefusesWhatItCannotDo) {
    struct Case {
        const char* args;
        const char* said;
        // A fault of the command line points at the help; a missing folder is no such fault.
        bool pointsAtHelp = true;
    };
    // Each entry pairs a command line with a text the message must contain. The landscape cases
    // are well-formed sizes refused for being wider than high, given once after a space and once
    // after an equals sign.
    const std::vector<Case> cases = {
        {"--frames 0", "--frames"},
        {"--frames many", "--frames"},
        {"--frame 1080", "--frame"},
        {"--frame 0x100", "--frame"},
        {"--screenshot frame.png", "--screenshot"},
        {"--screenshot 0:a.png", "--screenshot"},
        {"--seed -1", "--seed"},
        {"--data-dir", "--data-dir"},
        {"--bogus", "unknown option"},
        {"--headless --screenshot 1:a.png", "--offscreen"},
        {"--headless --offscreen", "exclude"},
        {"--offscreen --frames 5 --screenshot 6:a.png", "after the last frame"},
        {"--assets /nonexistent/wingfire-assets", "does not exist", false},
        {"--frame 1920x1080", "landscape"},
        {"--frame=1280x720", "landscape"},
        {"--headless=yes", "--headless takes no value"},
        {"--frames=", "--frames"},
        {"--volume 101", "--volume"},
        {"--volume 50,", "--volume"},
        {"play", "unknown option 'play'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome run = runWingfire(c.args);
        // Status 2 stands for a refused command line, as opposed to the 1 of a run that started
        // and then failed, which UnsavedScreenshotIsAFailure expects.
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        // One line that names the fault and points at the help, not the whole usage.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        if (c.pointsAtHelp) {
            EXPECT_NE(run.output.find("--help"), std::string::npos) << run.output;
        }
    }
}

TEST_F(WingfireProgram, TakesValuesAfterAnEqualsSignAndTellsItsVersion) {
    TempDir data;
    // Only the exit status is checked, so this shows that the forms are accepted, not that the
    // volumes or the seed take effect.
    Outcome run = runWingfire("--headless --frames=30 --seed=7 --volume=40,60 --mute --data-dir='" +
                              data.path() + "'");
    EXPECT_EQ(run.status, 0) << run.output;

    Outcome version = runWingfire("--version");
    EXPECT_EQ(version.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this is a "begins
    // with" test.
    EXPECT_EQ(version.output.rfind("wingfire ", 0), 0u) << version.output;
    EXPECT_EQ(std::count(version.output.begin(), version.output.end(), '\n'), 1) << version.output;
}

TEST_F(WingfireProgram, WithoutADisplayItSaysSoAndPointsAtHeadless) {
    // SDL_VIDEODRIVER is removed too, since a driver inherited from the caller's environment could
    // let the program open without a display.
    Outcome run = runWingfire("--frames 5", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

TEST_F(WingfireProgram, UnsavedScreenshotIsAFailure) {
    TempDir dir;
    // The folder `no/such` was never made inside the fresh directory, so the run itself can
    // succeed and only the saving fails.
    Outcome run = runWingfire("--offscreen --demo --frame 90x160 --frames 2 --screenshot 2:'" +
                              dir / "no/such/dir.png" + "' --data-dir '" + dir.path() + "'");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot save"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace engine::test

#endif
