// The record, replay, autopilot and balance flags of the desktop program, run as a person or a
// script runs them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Autopilot.h"
#include "Recording.h"
#include "game/GameTestSupport.h"

#ifdef WINGFIRE_EXE

namespace wingfire::autopilot {
namespace {

using game::test::readFile;
using game::test::TempDir;
using game::test::writeFile;

// What a run of the program left behind. The status stays -1 unless the run ended by a normal
// exit, and no test here expects that value.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program with `args`; `environment` ("NAME=value ...", after `env`) goes before it.
Outcome runWingfire(const std::string& args, const std::string& environment = "") {
    TempDir dir;
    // The shell splits args into flags, so callers must quote the paths in them. The environment
    // is left open to the shell too, which lets a value refer to an existing variable, and it must
    // end with a space because the program's name follows directly. SDL's dummy audio driver
    // spares the test a sound device.
    const std::string command = "env SDL_AUDIODRIVER=dummy " + environment + "'" +
                                std::string(WINGFIRE_EXE) + "' " + args + " > '" + dir / "out" +
                                "' 2> '" + dir / "err" + "'";
    const int raw = std::system(command.c_str());
    Outcome outcome;
    // std::system returns a wait status, not an exit code, so the code has to be taken out of it
    // first.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Both files are read while dir is still in scope, as they lie in this call's own temporary
    // directory.
    outcome.out = readFile(dir / "out");
    outcome.err = readFile(dir / "err");
    return outcome;
}

// For a path that goes through the shell: spaces and dollar signs keep their plain meaning, but
// the path itself must hold no single quote.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so a build without the program
        // reports skipped tests and not a row of failed ones.
        if (!std::filesystem::exists(WINGFIRE_EXE)) GTEST_SKIP() << WINGFIRE_EXE << " is not built";
    }
};

TEST_F(ProgramTest, ARecordedAutopilotBattleReplaysToTheSameEndHeadlessAndInTheWindow) {
    TempDir dir;
    const std::string recording = dir / "battle.jsonl";
    const Outcome recorded = runWingfire(
        "--headless --autoplay --frame 360x640 --clock 1700000000 --seed 5 --data-dir " +
        quoted(dir / "data") + " --record " + quoted(recording));
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    // Other output may come before the report, so reading starts at the report's opening key.
    const std::optional<BattleReport> report =
        reportFromLine(recorded.out.substr(recorded.out.find("{\"autopilot\"")));
    ASSERT_TRUE(report) << recorded.out;
    EXPECT_TRUE(report->finished);

    RecordingReadResult read = readRecordingFile(recording);
    ASSERT_TRUE(read.recording) << read.error;
    // The end state is present only if the recording was finished, so this also shows that the
    // program closed it properly.
    ASSERT_TRUE(read.recording->end);
    EXPECT_EQ(read.recording->start.seed, 5u);
    EXPECT_EQ(read.recording->start.clock, 1700000000.0);
    EXPECT_EQ(read.recording->start.frame, engine::Size(360, 640));
    EXPECT_GT(read.recording->events.size(), 100u);
    EXPECT_TRUE(read.recording->end->inBattle);
    // The report and the recording's end state are two accounts of the same battle, written
    // separately, and have to agree.
    EXPECT_EQ(read.recording->end->score, report->score);
    EXPECT_EQ(read.recording->end->hp, report->hp);

    // No seed, clock or frame size is given here: the replay has to take them from the recording's
    // start line, and a value it did not restore could lead to another end.
    const Outcome replayed = runWingfire("--headless --replay " + quoted(recording));
    EXPECT_EQ(replayed.status, 0) << replayed.out << replayed.err;
    EXPECT_NE(replayed.out.find("replay: identical end state after " +
                                std::to_string(read.recording->end->frames) + " frames"),
              std::string::npos)
        << replayed.out;

    // The window backend (offscreen, nothing to see) replays the same: a shorter run keeps the
    // software renderer quick.
    const std::string shortRecording = dir / "short.jsonl";
    // 1500 frames are 25 s at 60 frames a second. Seed and clock are left to the program this
    // time, so the recording must hold the values it chose.
    const Outcome cut =
        runWingfire("--headless --autoplay --frames 1500 --frame 360x640 --data-dir " +
                    quoted(dir / "short-data") + " --record " + quoted(shortRecording));
    ASSERT_EQ(cut.status, 0) << cut.err;
    const Outcome windowed = runWingfire("--offscreen --replay " + quoted(shortRecording));
    EXPECT_EQ(windowed.status, 0) << windowed.out << windowed.err;
    EXPECT_NE(windowed.out.find("replay: identical end state after 1500 frames"), std::string::npos)
        << windowed.out;
}

TEST_F(ProgramTest, AReplayThatEndsDifferentlySaysWhat) {
    TempDir dir;
    const std::string recording = dir / "run.jsonl";
    const Outcome recorded =
        runWingfire("--headless --autoplay --frames 1800 --frame 360x640 --data-dir " +
                    quoted(dir / "data") + " --record " + quoted(recording));
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    RecordingReadResult read = readRecordingFile(recording);
    ASSERT_TRUE(read.recording) << read.error;

    // The same inputs from another start: more money in the store ends with more money.
    std::string text = readFile(recording);
    // The start line is built again from what was read, and its length decides how much of the
    // text is replaced. This works because writing a start that was read back gives the same bytes
    // as the file's first line.
    const std::string first = startLine(read.recording->start);
    RecordingStart richer = read.recording->start;
    // The whole store is replaced, not just the money, so the replayed game starts with this
    // single entry.
    richer.store = {{"money", 5000}};
    text.replace(0, first.size(), startLine(richer));
    writeFile(dir / "moved.jsonl", text);
    const Outcome replayed = runWingfire("--headless --replay " + quoted(dir / "moved.jsonl"));
    // The exit status tells the outcomes apart: 0 for a replay that ran and matched or had nothing
    // to compare with, 1 for an end that differs, and 2 for a replay that was refused.
    EXPECT_EQ(replayed.status, 1) << replayed.out << replayed.err;
    EXPECT_NE(replayed.out.find("replay: the end state differs after 1800 frames"),
              std::string::npos)
        << replayed.out;
    EXPECT_NE(replayed.out.find("store \"money\": recorded "), std::string::npos) << replayed.out;
}

TEST_F(ProgramTest, AReplayKeepsItsHandsOffSavedProgressAndBadFiles) {
    TempDir dir;
    // Stands for a player's saved progress. A replay writes its own save files, so it must refuse
    // a directory that already has one.
    writeFile(dir / "progress/myplane.json", "[]");
    const std::string start = startLine(RecordingStart{});
    writeFile(dir / "ok.jsonl", start + "\n");
    const Outcome busy = runWingfire("--headless --replay " + quoted(dir / "ok.jsonl") +
                                     " --data-dir " + quoted(dir / "progress"));
    EXPECT_EQ(busy.status, 2);
    EXPECT_NE(busy.err.find("already holds myplane.json"), std::string::npos) << busy.err;
    // The refusal has to come before anything is written: the old content is still there,
    // unchanged.
    EXPECT_EQ(readFile(dir / "progress/myplane.json"), "[]");

    writeFile(dir / "bad.jsonl", start + "\n{\"f\":1,\"t\":\"down\",\"x\":\"left\",\"y\":0}\n");
    const Outcome bad = runWingfire("--headless --replay " + quoted(dir / "bad.jsonl"));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("line 2: the point"), std::string::npos) << bad.err;

    // A recording cut off before its end line still plays, and says there was nothing to
    // compare with.
    const Outcome cut = runWingfire("--headless --replay " + quoted(dir / "ok.jsonl"));
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_NE(cut.out.find("no end state to compare"), std::string::npos) << cut.out;
}

TEST_F(ProgramTest, RefusesFlagsThatDoNotGoTogether) {
    // Each pair holds the flags and a part of the message they must produce. The recordings named
    // here are not created, so a replay case passes only if the clash of flags is reported before
    // the file is opened.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--replay a.jsonl --seed 3", "--replay takes its seed"},
        {"--replay a.jsonl --autoplay", "--replay takes its seed"},
        {"--record a.jsonl --control", "--record records"},
        {"--autoplay --demo", "--autoplay plays"},
        {"--level 3", "belong to --autoplay"},
        {"--autoplay --level 15", "--level needs a number from 0 to 14"},
        {"--autoplay --plane 0", "--plane needs a number from 1 to 6"},
        {"--headless --autoplay --shots d", "--shots needs --offscreen"},
        {"--autoplay --unlock-all", "--unlock-all needs a new --data-dir"},
        {"--balance-runs 3", "belong to --balance"},
        {"--balance --autoplay", "--balance runs battles of its own"},
        {"--balance --balance-levels 9-3", "--balance-levels needs levels A-B"},
        {"--balance --jobs 0", "--jobs needs a number from 1"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        const Outcome run = runWingfire(args);
        // Status 2 marks wrong usage and keeps it apart from a run that started and went wrong.
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
}

// The order of precedence is flag, then variable, then settings file, then the program's own
// choice. Where two sources are set, they name different renderers, so the message shows which one
// won.
TEST_F(ProgramTest, TheRendererComesFromTheFlagTheVariableOrTheSettingsFile) {
    struct Case {
        const char* name;
        const char* settings;  // settings.json, or null for none
        const char* variable;  // WINGFIRE_RENDERER, or null
        const char* flag;      // --renderer, or null
        const char* says;
    };
    // Offscreen draws with SDL's software renderer unless GL is asked for (then through EGL);
    // the program names the renderer it drew with.
    const std::vector<Case> cases = {
        {"nothing asked", nullptr, nullptr, nullptr, "software renderer"},
        {"the settings file", R"({"renderer": "gl"})", nullptr, nullptr, "gl renderer"},
        {"the variable over the file", R"({"renderer": "gl"})", "sdl", nullptr,
         "software renderer"},
        {"the flag over both", R"({"renderer": "sdl"})", "sdl", "gl", "gl renderer"},
        {"a wrong name", R"({"renderer": "vulkan"})", nullptr, nullptr,
         "not 'vulkan'; choosing by itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, or the settings file of one case would still be there for
        // the next.
        TempDir dir;
        if (c.settings != nullptr) writeFile(dir / "data/settings.json", c.settings);
        // The GL driver keeps memory for the process's life, which a leak check calls a leak.
        std::string environment = "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" ";
        if (c.variable != nullptr)
            environment += std::string("WINGFIRE_RENDERER=") + c.variable + " ";
        // One small frame is enough, since the program names its renderer on the error output once
        // it has drawn.
        std::string args =
            "--offscreen --frames 1 --frame 270x480 --data-dir " + quoted(dir / "data");
        if (c.flag != nullptr) args += std::string(" --renderer ") + c.flag;
        const Outcome run = runWingfire(args, environment);
        // The unknown name counts as a success too: a mistake in the settings file is reported,
        // but it must not keep the game from starting.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST_F(ProgramTest, OffscreenAutoplayWritesItsReportAndScreenshots) {
    TempDir dir;
    // No frame limit is given, so the run goes on until the battle is over, which the finished
    // report below confirms.
    const Outcome run = runWingfire(
        "--offscreen --autoplay --frame 270x480 --clock 1700000000 "
        "--data-dir " +
        quoted(dir / "data") + " --shots " + quoted(dir / "shots") + " --summary " +
        quoted(dir / "sum.json"));
    ASSERT_EQ(run.status, 0) << run.err;
    // The summary file holds the report in the same form as the line on the standard output, so
    // the same reader takes both.
    const std::optional<BattleReport> report = reportFromLine(readFile(dir / "sum.json"));
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->finished);
    for (const char* shot : {"1-battle.png", "2-waves.png", "3-boss.png", "4-result.png"}) {
        EXPECT_TRUE(std::filesystem::exists(dir / "shots" + "/" + shot)) << shot << "\n" << run.err;
    }
}

TEST_F(ProgramTest, BalanceReportCoversTheLevelsAndPlanesAskedFor) {
    TempDir dir;
    // Two levels by two planes with one run each make four battles, shared between two jobs.
    const Outcome run = runWingfire(
        "--balance --balance-runs 1 --balance-levels 0-1 "
        "--balance-planes 1-2 --jobs 2 --frame 360x640 --balance-dir " +
        quoted(dir / "report"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string csv = readFile(dir / "report/balance.csv");
    // rfind with position 0 looks at the very start only, so this asks whether the text begins
    // with the header.
    EXPECT_EQ(csv.rfind("plane,level,battles,", 0), 0u) << csv;
    // A row starts with plane, level, battles and failed. The leading line break ties the match to
    // the start of a row, and the 0 in fourth place demands that no run failed; whether the battle
    // was won is left open.
    for (const char* row : {"\n1,0,1,0,", "\n1,1,1,0,", "\n2,0,1,0,", "\n2,1,1,0,"}) {
        EXPECT_NE(csv.find(row), std::string::npos) << row << "\n" << csv;
    }
    EXPECT_NE(run.out.find("plane 2"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "report/balance.png"));
    EXPECT_NE(readFile(dir / "report/balance.md").find("| Level |"), std::string::npos);
}

}  // namespace
}  // namespace wingfire::autopilot

#endif
