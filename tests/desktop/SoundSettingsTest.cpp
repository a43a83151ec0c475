/*
 * Checks how the volumes and the mute switch are kept in a JSON file, using real files in
 * temporary directories. Reading gives settings whatever it meets: a missing or unusable file
 * gives the defaults, a wrong value costs only its own key, and an optional list collects a
 * sentence on what was not used. Writing returns false when it fails, and otherwise changes the
 * sound keys and keeps the rest of the file, where the renderer, language and shake settings live.
 * Larger groups of cases are tables run through one loop, which names the case on failure.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SoundSettings.h"
#include "engine/platform/TempDir.h"

namespace wingfire {
namespace {

TEST(SoundSettings, WrittenSettingsReadBack) {
    engine::test::TempDir dir;
    const std::string file = dir / "settings.json";
    // The order is music, effects, mute. The three values differ from the defaults and the volumes
    // from each other, so a swapped or dropped field shows.
    const SoundSettings settings{35, 80, true};
    ASSERT_TRUE(writeSoundSettings(file, settings));
    EXPECT_EQ(readSoundSettings(file), settings);
    // No temporary file is left beside it.
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

TEST(SoundSettings, BadFilesGiveTheDefaultsForWhatIsWrong) {
    struct Case {
        const char* name;
        std::string text;
        SoundSettings read;
    };
    const SoundSettings defaults;
    // A file that does not parse is dropped whole: "cut short" loses the music of 10 that stands
    // before the break. In a file that parses, each key is judged alone. A volume out of range
    // goes to the default and not to the nearest end, as -1 gives 100 and not 0, and 2.5 is not
    // rounded.
    const std::vector<Case> cases = {
        {"empty", "", defaults},
        {"not JSON", "music=10", defaults},
        {"an array", "[10, 20]", defaults},
        {"cut short", R"({"music": 10, "effe)", defaults},
        {"out of range", R"({"music": 101, "effects": -1, "mute": true})", {100, 100, true}},
        {"wrong types", R"({"music": "10", "effects": 2.5, "mute": 1})", defaults},
        {"only one", R"({"effects": 40})", {100, 40, false}},
        {"huge number", R"({"music": 1e300})", defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::TempDir dir;
        engine::test::writeFile(dir / "settings.json", c.text);
        EXPECT_EQ(readSoundSettings(dir / "settings.json"), c.read);
    }
    // A new directory, so the file asked for has not been there at all.
    engine::test::TempDir dir;
    EXPECT_EQ(readSoundSettings(dir / "missing.json"), defaults);
}

TEST(SoundSettings, UnusableValuesAreNamedAndTheRestKept) {
    struct Case {
        const char* name;
        std::string text;
        SoundSettings read;
        std::vector<std::string> complaints;
    };
    // The complaints come in the order music, effects, mute, each with the value found and the one
    // used instead. A key that is absent takes its default without a complaint. F stands for the
    // path of the file, which differs from run to run.
    const std::vector<Case> cases = {
        {"good", R"({"music": 0, "effects": 100, "mute": true})", {0, 100, true}, {}},
        {"missing keys are no fault", R"({"renderer": "gl"})", {}, {}},
        {"out of range",
         R"({"music": 150, "effects": 30})",
         {100, 30, false},
         {R"("music" in F is a whole number from 0 to 100, not 150; using 100)"}},
        {"wrong types",
         R"({"music": "50", "effects": 2.5, "mute": "yes"})",
         {100, 100, false},
         {R"("music" in F is a whole number from 0 to 100, not "50"; using 100)",
          R"("effects" in F is a whole number from 0 to 100, not 2.5; using 100)",
          R"("mute" in F is true or false, not "yes"; using false)"}},
        {"no object", "[1, 2]", {}, {"F is no JSON object; the sound settings are the defaults"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::test::TempDir dir;
        const std::string file = dir / "settings.json";
        engine::test::writeFile(file, c.text);
        std::vector<std::string> complaints;
        EXPECT_EQ(readSoundSettings(file, &complaints), c.read);
        // Rebuilt rather than replaced in place: GCC 12 at -O3 sees a false overlap in replace().
        for (std::string& complaint : complaints) {
            std::string shown;
            std::size_t from = 0;
            // Copies the text between the matches and puts F for each path. For a complaint that
            // starts with "music" in quotes, the first pass appends everything up to the path,
            // then F, and the search goes on behind the path, so it moves forward and ends.
            for (std::size_t at; (at = complaint.find(file, from)) != std::string::npos;
                 from = at + file.size()) {
                shown.append(complaint, from, at - from);
                shown += 'F';
            }
            // The tail behind the last path. With no path in the text, from is still 0 and the
            // whole complaint is copied.
            shown.append(complaint, from, std::string::npos);
            complaint = shown;
        }
        EXPECT_EQ(complaints, c.complaints);
    }
    engine::test::TempDir dir;
    std::vector<std::string> complaints;
    EXPECT_EQ(readSoundSettings(dir / "missing.json", &complaints), SoundSettings{});
    EXPECT_TRUE(complaints.empty()) << "no file is the first start, no fault";
}

TEST(SoundSettings, AFailedWriteLeavesTheOldFile) {
    engine::test::TempDir dir;
    // The write does not create missing directories; it reports false.
    EXPECT_FALSE(writeSoundSettings(dir / "no/such/dir/settings.json", {}));
    const std::string file = dir / "settings.json";
    ASSERT_TRUE(writeSoundSettings(file, {20, 30, false}));
    // A directory in the file's place cannot be replaced by the new settings.
    const std::string taken = dir / "taken.json";
    // The directory has something in it, so its survival can be checked after the write fails.
    std::filesystem::create_directories(taken + "/inside");
    EXPECT_FALSE(writeSoundSettings(taken, {90, 90, true}));
    EXPECT_TRUE(std::filesystem::is_directory(taken + "/inside"));
    EXPECT_EQ(readSoundSettings(file), (SoundSettings{20, 30, false}));
}

// Whatever was planted where a temporary file used to go is neither written through nor in
// the way: the settings go to a new file of their own, renamed over the old.
TEST(SoundSettings, NothingPlantedBesideTheFileIsWrittenThrough) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas capture nothing. An ASSERT in one of
        // them returns from that lambda only, and the loop goes on with the case.
        void (*plant)(const std::string& at, const std::string& victim);
    };
    const Case cases[] = {
        {"a link to another file",
         [](const std::string& at, const std::string& victim) {
             ASSERT_EQ(::symlink(victim.c_str(), at.c_str()), 0);
         }},
        {"a dangling link",
         [](const std::string& at, const std::string& victim) {
             // The link's target does not exist. Writing through the link would create it, which
             // the check for victim + ".new" at the end of the loop would see.
             ASSERT_EQ(::symlink((victim + ".new").c_str(), at.c_str()), 0);
         }},
        {"a directory",
         [](const std::string& at, const std::string&) { std::filesystem::create_directory(at); }},
        {"a FIFO", [](const std::string& at,
                      const std::string&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        engine::test::TempDir dir;
        const std::string file = dir / "settings.json";
        const std::string victim = dir / "victim";
        engine::test::writeFile(victim, "not the settings");
        // Puts down an old file first, so that the write after the planting has to replace one.
        ASSERT_TRUE(writeSoundSettings(file, {20, 30, false})) << c.name;
        c.plant(file + ".tmp", victim);
        EXPECT_TRUE(writeSoundSettings(file, {90, 80, true})) << c.name;
        EXPECT_EQ(readSoundSettings(file), (SoundSettings{90, 80, true})) << c.name;
        EXPECT_EQ(engine::test::readFile(victim), "not the settings") << c.name;
        EXPECT_FALSE(std::filesystem::exists(victim + ".new")) << c.name;
    }
}

// Files that are no settings, or that no settings file can be, give the defaults at once and
// never end the program: a FIFO would block the open for ever, a device or a huge file would
// be read until memory ran out, deep nesting makes the reader throw.
TEST(SoundSettings, FilesThatAreNoSettingsGiveTheDefaults) {
    struct Case {
        const char* name;
        void (*make)(const std::string& file);
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a link to /dev/zero",
         [](const std::string& file) { ASSERT_EQ(::symlink("/dev/zero", file.c_str()), 0); }},
        {"100 000 brackets",
         [](const std::string& file) { engine::test::writeFile(file, std::string(100000, '[')); }},
        {"an object nested 100 000 deep",
         [](const std::string& file) {
             std::string text;
             // Each level adds five characters, so the text is 500 000 bytes of objects that are
             // never closed. The depth is the point here; the next case tests the size.
             for (int i = 0; i < 100000; ++i) text += "{\"a\":";
             engine::test::writeFile(file, text);
         }},
        {"larger than any settings file",
         [](const std::string& file) {
             // This is valid JSON with a good music value: if it were read, music would be 5. The
             // defaults can therefore only come from the size, a little over 2 MiB.
             engine::test::writeFile(
                 file, "{\"music\": 5, \"pad\": \"" + std::string(2 * 1024 * 1024, 'x') + "\"}");
         }},
    };
    for (const Case& c : cases) {
        engine::test::TempDir dir;
        const std::string file = dir / "settings.json";
        c.make(file);
        EXPECT_EQ(readSoundSettings(file), SoundSettings{}) << c.name;
        // The renderer is read from the same file by a call of its own, which has to get past the
        // same obstacles. An empty string means that no renderer is set.
        EXPECT_EQ(readRendererSetting(file), "") << c.name;
    }
}

TEST(SoundSettings, KeepTheOtherSettingsOfTheFile) {
    engine::test::TempDir dir;
    const std::string file = dir / "settings.json";
    engine::test::writeFile(file, R"({"renderer": "sdl", "music": 10, "later": [1, 2]})");
    EXPECT_EQ(readRendererSetting(file), "sdl");
    ASSERT_TRUE(writeSoundSettings(file, {55, 66, true}));
    EXPECT_EQ(readSoundSettings(file), (SoundSettings{55, 66, true}));
    EXPECT_EQ(readRendererSetting(file), "sdl");
    // "later" is a key that no reader here knows, so the raw text is searched for it. A write that
    // built the file from the known settings alone would lose it.
    EXPECT_NE(engine::test::readFile(file).find("\"later\""), std::string::npos);

    engine::test::writeFile(file, R"({"renderer": 3})");
    EXPECT_EQ(readRendererSetting(file), "");

    // The language and the shake are kept beside the sound, and a sound write keeps them.
    engine::test::writeFile(file, R"({"lang": "zh", "shake": false, "effects": 40})");
    EXPECT_EQ(readLanguageSetting(file), "zh");
    // The result is an optional, so a stored false differs from no setting: std::nullopt does not
    // compare equal to false.
    EXPECT_EQ(readShakeSetting(file), false);
    ASSERT_TRUE(writeSoundSettings(file, {55, 66, true}));
    EXPECT_EQ(readLanguageSetting(file), "zh");
    EXPECT_EQ(readShakeSetting(file), false);
    // The effects were 40 before the write, so 66 shows that the sound keys were replaced while
    // the others stayed.
    EXPECT_EQ(readSoundSettings(file).effects, 66);
    // Values of the wrong type count as not set, just as in a missing file.
    engine::test::writeFile(file, R"({"lang": 1, "shake": "no"})");
    EXPECT_EQ(readLanguageSetting(file), "");
    EXPECT_EQ(readShakeSetting(file), std::nullopt);
    EXPECT_EQ(readShakeSetting(dir / "missing.json"), std::nullopt);
    EXPECT_EQ(readRendererSetting(dir / "missing.json"), "");
}

}  // namespace
}  // namespace wingfire
