/*
 * Checks that a run's recording survives being written and read back, that damaged or foreign text
 * is refused with a usable message, and that two end states are compared difference by difference.
 * The two sample builders supply the start and end state which the round trips, the refusals and
 * the comparisons share, so changing a value there also changes the texts expected further down.
 * The Recording tests go through the writer or the line functions and then the reader, which
 * yields either a recording or an error. The Snapshot tests need no file: they alter copies of one
 * end state and compare the list of differences, order included.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "Recording.h"
#include "game/GameTestSupport.h"

namespace wingfire::autopilot {
namespace {

// Values chosen to expose a lossy round trip: the seed is the largest 32-bit unsigned number, the
// clock has a fraction that a double holds exactly, and one store value is negative.
RecordingStart sampleStart() {
    RecordingStart start;
    start.seed = 4294967295u;
    start.clock = 1700000000.25;
    start.timeZone = "WFT-05:30:00";
    start.frame = {720, 1280};
    start.store = {{"coin", 200}, {"maplevel", 3}, {"money", -7}};
    // Chinese, quotes, a backslash and a line break: the text must come back byte for byte.
    start.save = "[{\"name\":\"发现号\",\"note\":\"a \\\\ b\"}]\n";
    return start;
}

// Only the frame count varies between callers. In a recording it must not be lower than the frame
// of the last input, or the reader refuses the end line.
GameSnapshot sampleEnd(std::uint64_t frames) {
    GameSnapshot end;
    end.frames = frames;
    end.screen = "CGameManager";
    end.inBattle = true;
    end.score = 3560;
    end.hp = -40;
    end.lives = 2;
    end.store = {{"money", 2056}, {"smallplane", 1}};
    // The length is given because the text starts with a zero byte: without the 12, the string
    // would stop there and be empty. The bytes 0xff and 0xfe are not valid UTF-8, so the save
    // cannot be written as plain JSON text.
    end.save = std::string("\x00\xff\xfe not text", 12);
    return end;
}

TEST(Recording, WrittenAsTheRunGoesAndReadBackExactly) {
    game::test::TempDir dir;
    const std::string path = dir / "run.jsonl";
    // The comparison below is exact, so each float must be written with enough digits to give the
    // same float again, thirds included. Two inputs share frame 1 and two share frame 9: a frame
    // may repeat, only going back is refused. The division gives about -34028, which is inside the
    // range the reader accepts for a point.
    const std::vector<InputEvent> events = {
        {0, InputKind::Down, {320.0f, 227.555572f}},
        {1, InputKind::Move, {0.1f, -3.40282e+38f / 1e34f}},
        {1, InputKind::Up, {99999.9f, -99999.9f}},
        {5, InputKind::Background, {}},
        {9, InputKind::Foreground, {}},
        {9, InputKind::Cancel, {1.0f / 3.0f, 2.0f / 3.0f}},
    };
    {
        // The writer lives in its own block, so the second read happens after its destructor has
        // run, while the partial read happens with the writer still open.
        RecordingWriter writer(path, sampleStart());
        ASSERT_TRUE(writer.isOpen());
        for (const InputEvent& event : events) writer.add(event);
        // Before the end line the file already holds every input: a run that dies keeps them.
        RecordingReadResult partial = readRecordingFile(path);
        ASSERT_TRUE(partial.recording) << partial.error;
        EXPECT_EQ(partial.recording->events, events);
        // A recording without an end line is still valid; the missing end is how a reader can tell
        // that the run did not finish.
        EXPECT_FALSE(partial.recording->end);
        writer.finish(sampleEnd(12));
        // An input added after the end must leave no trace: written out, it would be text after
        // the end, and the reader would refuse the whole file.
        writer.add({20, InputKind::Down, {1, 1}});
    }
    RecordingReadResult read = readRecordingFile(path);
    ASSERT_TRUE(read.recording) << read.error;
    EXPECT_EQ(read.recording->start, sampleStart());
    EXPECT_EQ(read.recording->events, events);
    ASSERT_TRUE(read.recording->end);
    EXPECT_EQ(*read.recording->end, sampleEnd(12));
}

// A missing save must come back as missing and not as an empty text, and a recording with no
// inputs between its start and end lines is valid.
TEST(Recording, AnEmptyStoreAndNoSaveFileRoundTrip) {
    RecordingStart start;
    start.store.clear();
    start.save.reset();
    std::istringstream in(startLine(start) + "\n" + endLine(GameSnapshot{}) + "\n");
    RecordingReadResult read = readRecording(in);
    ASSERT_TRUE(read.recording) << read.error;
    EXPECT_EQ(read.recording->start, start);
    EXPECT_FALSE(read.recording->start.save);
    ASSERT_TRUE(read.recording->end);
    EXPECT_FALSE(read.recording->end->save);
}

// One refused text: a label for the failure trace, the whole content of the file, and a part that
// the error message must contain.
struct BadRecording {
    const char* what;
    std::string text;
    const char* error;
};

TEST(Recording, RefusesWhatIsNotARecordingAndSaysWhere) {
    const std::string start = startLine(sampleStart()) + "\n";
    // The line break stands in an ordinary literal because a raw string would keep the backslash
    // and the n as two characters. This input is at frame 3, so the rows that follow it with frame
    // 2, or with an end of 1 frame, go backwards.
    const std::string down = R"({"f":3,"t":"down","x":1,"y":2})"
                             "\n";
    const std::vector<BadRecording> cases = {
        {"empty", "", "empty"},
        {"only blank lines", "\n  \n", "empty"},
        {"not JSON", "hello\n", "line 1: not JSON"},
        {"an array", "[1,2]\n", "line 1: not a JSON object"},
        {"another program's file",
         R"({"seed":1})"
         "\n",
         "line 1: not a recording"},
        {"negative seed",
         R"({"wingfire-recording":1,"seed":-1,"clock":0,"tz":"","frame":[1,1],"store":{},"save":null})"
         "\n",
         "seed"},
        {"clock as text",
         R"({"wingfire-recording":1,"seed":1,"clock":"now","tz":"","frame":[1,1],"store":{},"save":null})"
         "\n",
         "clock"},
        {"clock past the year 9999",
         R"({"wingfire-recording":1,"seed":1,"clock":1e300,"tz":"","frame":[1,1],"store":{},"save":null})"
         "\n",
         "clock"},
        {"zero frame",
         R"({"wingfire-recording":1,"seed":1,"clock":0,"tz":"","frame":[0,5],"store":{},"save":null})"
         "\n",
         "frame"},
        {"store of text",
         R"({"wingfire-recording":1,"seed":1,"clock":0,"tz":"","frame":[1,1],"store":{"money":"lots"},"save":null})"
         "\n",
         "store"},
        {"bad save bytes",
         R"({"wingfire-recording":1,"seed":1,"clock":0,"tz":"","frame":[1,1],"store":{},"save":{"hex":"zz"}})"
         "\n",
         "save"},
        {"zone naming a file",
         R"({"wingfire-recording":1,"seed":1,"clock":0,"tz":":/etc/shadow","frame":[1,1],"store":{},"save":null})"
         "\n",
         "time zone"},
        {"zone by path",
         R"({"wingfire-recording":1,"seed":1,"clock":0,"tz":"../../etc/shadow","frame":[1,1],"store":{},"save":null})"
         "\n",
         "time zone"},
        {"zone by name",
         R"({"wingfire-recording":1,"seed":1,"clock":0,"tz":"Europe/Berlin","frame":[1,1],"store":{},"save":null})"
         "\n",
         "time zone"},
        {"zone with a rule",
         R"({"wingfire-recording":1,"seed":1,"clock":0,"tz":"CET-1CEST,M3.5.0,M10.5.0/3","frame":[1,1],"store":{},"save":null})"
         "\n",
         "time zone"},
        {"offset past a day",
         R"({"wingfire-recording":1,"seed":1,"clock":0,"tz":"WFT+99","frame":[1,1],"store":{},"save":null})"
         "\n",
         "time zone"},
        {"unknown kind",
         start + R"({"f":1,"t":"pinch","x":1,"y":2})"
                 "\n",
         "line 2: the kind"},
        {"frame going back",
         start + down +
             R"({"f":2,"t":"up","x":1,"y":2})"
             "\n",
         "line 3: the frame goes back"},
        {"negative frame",
         start + R"({"f":-1,"t":"up","x":1,"y":2})"
                 "\n",
         "line 2: the frame"},
        {"frame past a day",
         start + R"({"f":99999999999,"t":"up","x":1,"y":2})"
                 "\n",
         "line 2: the frame"},
        {"point far away",
         start + R"({"f":1,"t":"move","x":1e9,"y":2})"
                 "\n",
         "line 2: the point"},
        {"point without y",
         start + R"({"f":1,"t":"move","x":1})"
                 "\n",
         "line 2: the point"},
        {"duplicate key",
         start + R"({"f":1,"f":2,"t":"up","x":1,"y":2})"
                 "\n",
         "line 2: not JSON"},
        {"end before the last input",
         start + down +
             R"({"end":{"frames":1,"screen":"","battle":null,"store":{},"save":null}})"
             "\n",
         "line 3: the end comes before"},
        {"text after the end", start + endLine(GameSnapshot{}) + "\n" + down,
         "line 3: text after the end"},
        {"nesting past the reader's depth", std::string(100000, '[') + "\n", "line 1: not JSON"},
        {"an input nested past the reader's depth",
         start + R"({"f":1,"t":"down","x":)" + std::string(100000, '[') + "\n", "line 2: not JSON"},
        {"end with a broken battle",
         start + R"({"end":{"frames":1,"screen":"","battle":{"score":1},"store":{},"save":null}})"
                 "\n",
         "line 2: the end state's battle"},
    };
    for (const BadRecording& bad : cases) {
        SCOPED_TRACE(bad.what);
        std::istringstream in(bad.text);
        RecordingReadResult read = readRecording(in);
        EXPECT_FALSE(read.recording);
        EXPECT_NE(read.error.find(bad.error), std::string::npos) << read.error;
    }
}

// The zone text in a recording is outside input, so only a short plain name with an optional
// numeric offset passes. Paths, region names, daylight saving rules and the quoted form in angle
// brackets do not.
TEST(Recording, OnlyPlainOffsetsAreZones) {
    for (const char* zone : {"", "UTC", "UTC0", "WFT-05:30:00", "WFT+00:00:00", "WFT+12",
                             "WFT-14:00", "ABCDEFGHIJ+1"}) {
        EXPECT_TRUE(isPlainOffsetZone(zone)) << zone;
    }
    // Several of these sit just past an accepted form: two letters instead of three, a sign
    // without digits, 25 hours, 60 minutes, a fourth number after the seconds.
    for (const char* zone :
         {":/etc/shadow", "/etc/shadow", "Europe/Berlin", "UT", "WFT-", "WFT+25", "WFT-05:60",
          "WFT-05:30:00:00", "WFT-5:30,M3", "WFT 5", "<+03>-3", "ABCDEFGHIJK"}) {
        EXPECT_FALSE(isPlainOffsetZone(zone)) << zone;
    }
}

TEST(Recording, AnOverlongLineIsRefusedWithoutHoldingItWhole) {
    std::string text = startLine(sampleStart()) + "\n{\"f\":1,\"t\":\"";
    // With the 12 characters before the filler and the 2 after it, the line is 24 over the limit.
    // It is well-formed JSON with an unknown kind, so the length has to be checked before the
    // content for this error to appear.
    text.append(kMaxRecordingLine + 10, 'a');
    text += "\"}\n";
    std::istringstream in(text);
    RecordingReadResult read = readRecording(in);
    EXPECT_FALSE(read.recording);
    EXPECT_NE(read.error.find("line 2: longer than"), std::string::npos) << read.error;
}

TEST(Recording, AMissingFileIsNamed) {
    RecordingReadResult read = readRecordingFile("/nonexistent/wingfire/run.jsonl");
    EXPECT_FALSE(read.recording);
    EXPECT_NE(read.error.find("/nonexistent/wingfire/run.jsonl"), std::string::npos);
}

// The finger's kinds and the dispatcher's phases are one table read both ways: a kind recorded
// from a phase must replay as that phase, and the life-cycle kinds are no touch.
TEST(Recording, TouchKindsAndPhasesMapBothWays) {
    const std::pair<InputKind, std::optional<engine::TouchPhase>> cases[] = {
        {InputKind::Down, engine::TouchPhase::Began},
        {InputKind::Move, engine::TouchPhase::Moved},
        {InputKind::Up, engine::TouchPhase::Ended},
        {InputKind::Cancel, engine::TouchPhase::Cancelled},
        {InputKind::Background, std::nullopt},
        {InputKind::Foreground, std::nullopt}};
    for (const auto& [kind, phase] : cases) {
        SCOPED_TRACE(inputKindName(kind));
        EXPECT_EQ(touchPhaseOf(kind), phase);
        // The way back exists only for kinds that have a phase; dereferencing the empty optional
        // of the two life-cycle kinds would be undefined.
        if (phase) {
            EXPECT_EQ(inputKindOf(*phase), kind);
        }
    }
}

TEST(Snapshot, TellsEveryDifferenceAPlayerCouldNotice) {
    GameSnapshot a = sampleEnd(100);
    EXPECT_TRUE(compareSnapshots(a, a).empty());

    GameSnapshot b = a;
    b.score += 10;
    b.hp = 0;
    b.store = {{"money", 2000}, {"maplevel", 1}};
    b.save = "[]";
    b.frames = 99;
    const std::vector<std::string> differences = compareSnapshots(a, b);
    // The order is part of the check: frames, then the battle's values, then the store keys of the
    // recording in their own order, then keys found only in the replay. The score goes from 3560
    // to 3570 through the 10 added above.
    const std::vector<std::string> expected = {
        "frames: recorded 100, replayed 99",
        "score: recorded 3560, replayed 3570",
        "hit points: recorded -40, replayed 0",
        "store \"money\": recorded 2056, replayed 2000",
        "store \"smallplane\": recorded 1, missing in the replay",
        "store \"maplevel\": missing in the recording, replayed 1",
    };
    // The extra entry is the save file's line, which comes last.
    ASSERT_EQ(differences.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(differences[i], expected[i]);
    // Searching from position 0 only makes this a test for the beginning, so the wording after it
    // may change freely.
    EXPECT_EQ(differences.back().rfind("save file: recorded", 0), 0u) << differences.back();

    // Score, hit points and lives stay equal to the first snapshot's, so leaving the battle must
    // show as a single line beside the changed screen.
    GameSnapshot menu = a;
    menu.inBattle = false;
    menu.screen = "GameMapLayer";
    const std::vector<std::string> left = compareSnapshots(a, menu);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], "screen: recorded CGameManager, replayed GameMapLayer");
    EXPECT_EQ(left[1], "battle: recorded running, replayed none");
}

TEST(Snapshot, KeysNewerThanARecordingAreNoDifferenceUnlessTheRecordingHasThem) {
    // A recording made before the game kept best scores and the hint ends without them.
    GameSnapshot recorded = sampleEnd(100);
    GameSnapshot replayed = recorded;
    replayed.store.push_back({"best0", 3560});
    replayed.store.push_back({"hint", 1});
    EXPECT_TRUE(compareSnapshots(recorded, replayed).empty());

    // Once the recording holds the key itself, its value counts again, so 1200 against 3560 is
    // reported.
    recorded.store.push_back({"best0", 1200});
    // A key that merely starts like a tolerated one is still a difference. The hint remains in the
    // replay alone and stays unreported, which leaves two lines.
    replayed.store.push_back({"bestx", 1});
    const std::vector<std::string> expected = {
        "store \"best0\": recorded 1200, replayed 3560",
        "store \"bestx\": missing in the recording, replayed 1",
    };
    EXPECT_EQ(compareSnapshots(recorded, replayed), expected);
}

}  // namespace
}  // namespace wingfire::autopilot
