/*
 * Round-trips sound settings through a JSON file and pins down what reading does with damaged,
 * partial or missing input. Each scenario works in its own temporary directory, so no file carries
 * over between them. Reading recovers value by value, while writing either succeeds as a whole or
 * leaves the earlier file readable, using a side file with ".tmp" added to the name. The last test
 * covers keys that share the file but do not belong to the sound settings.
 */
#include <gtest/gtest.h>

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
        // Each bad value falls back alone: in "out of range", 101 and -1 both read as the default
        // 100 while the valid mute is kept. The -1 shows that values are replaced, not clamped to
        // the nearest limit.
        EXPECT_EQ(readSoundSettings(dir / "settings.json"), c.read);
    }
    engine::test::TempDir dir;
    EXPECT_EQ(readSoundSettings(dir / "missing.json"), defaults);
}

TEST(SoundSettings, AFailedWriteLeavesTheOldFile) {
    engine::test::TempDir dir;
    EXPECT_FALSE(writeSoundSettings(dir / "no/such/dir/settings.json", {}));
    const std::string file = dir / "settings.json";
    // This write has to come before the directory is created, since it needs the same temporary
    // name to succeed.
    ASSERT_TRUE(writeSoundSettings(file, {20, 30, false}));
    // A directory in the temporary file's place makes the write fail part way.
    std::filesystem::create_directory(file + ".tmp");
    EXPECT_FALSE(writeSoundSettings(file, {90, 90, true}));
    EXPECT_EQ(readSoundSettings(file), (SoundSettings{20, 30, false}));
}

TEST(SoundSettings, KeepTheOtherSettingsOfTheFile) {
    engine::test::TempDir dir;
    const std::string file = dir / "settings.json";
    engine::test::writeFile(file, R"({"renderer": "sdl", "music": 10, "later": [1, 2]})");
    EXPECT_EQ(readRendererSetting(file), "sdl");
    ASSERT_TRUE(writeSoundSettings(file, {55, 66, true}));
    EXPECT_EQ(readSoundSettings(file), (SoundSettings{55, 66, true}));
    EXPECT_EQ(readRendererSetting(file), "sdl");
    // The sound writer has no field for this key, so it survives only if the existing content is
    // merged.
    EXPECT_NE(engine::test::readFile(file).find("\"later\""), std::string::npos);

    engine::test::writeFile(file, R"({"renderer": 3})");
    EXPECT_EQ(readRendererSetting(file), "");
    EXPECT_EQ(readRendererSetting(dir / "missing.json"), "");
}

}  // namespace
}  // namespace wingfire
