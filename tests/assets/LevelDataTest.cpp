/*
 * Checks the level and chapter JSON of the asset pack: the shape of each level file, the ranges of
 * its values, how they change from level to level, and the chapter list with its pictures. The
 * level tests load a file with readLevel and pick rows with rowOf; both return null on failure.
 * JsonCpp reads null and missing members as 0, so the type checks in the first test are what give
 * the later number comparisons their meaning.
 */
#include <gtest/gtest.h>
#include <json/json.h>
#include <rapidjson/document.h>

#include <set>

#include "AssetPack.h"

using namespace assettest;

namespace {

constexpr int kLevels = 15;

Json::Value readLevel(int level) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(readFile(packRoot() / "json" / format("level_%d.json", level)));
    // A file that does not parse gives null instead of a half-filled root, so the checks that
    // follow fail on it.
    if (!Json::parseFromStream(builder, in, &root, &errors)) {
        return Json::Value();
    }
    return root;
}

// The row of one type, or null.
Json::Value rowOf(const Json::Value& level, int type) {
    // The first row of the type wins. A null level has no rows to walk, so it also ends in the
    // null below.
    for (const Json::Value& row : level["data"]) {
        if (row["type"].asInt() == type) {
            return row;
        }
    }
    return Json::Value();
}

// Track kinds with a defined enemy flight (6 has none; 1 to 10 are the player's).
const std::set<int> kEnemyTracks = {11, 12, 13, 14, 15, 16, 20, 21, 22, 23, 24};

}  // namespace

TEST(LevelData, EveryLevelFileIsCompleteAndWellTyped) {
    for (int level = 0; level < kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const Json::Value root = readLevel(level);
        ASSERT_TRUE(root.isObject());
        ASSERT_TRUE(root["data"].isArray());
        // A set would fold a repeated type into one entry and hide it; the multiset keeps both, so
        // the comparison below fails.
        std::multiset<int> types;
        for (const Json::Value& row : root["data"]) {
            // Must stop the test here, because JsonCpp does not allow looking up a key in a
            // number, string or array.
            ASSERT_TRUE(row.isObject());
            for (const char* key :
                 {"type", "hp", "movetype", "scorevalue", "bullettype", "bulletnum", "bullettype2",
                  "bulletnum2", "bullettype3", "bulletnum3", "shootType", "shootType2"}) {
                EXPECT_TRUE(row[key].isInt()) << key;
            }
            EXPECT_TRUE(row["picture"].isString());
            EXPECT_TRUE(row["shootspace"].isNumeric());
            EXPECT_TRUE(row["shootspace2"].isNumeric());
            types.insert(row["type"].asInt());
        }
        // Types 1 to 5 for the waves and 100 + level for the boss, each exactly once (a second
        // row of a type would be silently dropped by the game).
        const std::multiset<int> expected = {1, 2, 3, 4, 5, 100 + level};
        EXPECT_EQ(types, expected);
    }
}

TEST(LevelData, EnemiesFireEnemyShotsThatCanHitThePlayer) {
    for (int level = 0; level < kLevels; ++level) {
        const Json::Value root = readLevel(level);
        for (int type : {1, 2, 3, 4, 5, 100 + level}) {
            SCOPED_TRACE("level " + std::to_string(level) + " type " + std::to_string(type));
            const Json::Value row = rowOf(root, type);
            // A missing row would read as zeros and bury the real cause under a string of range
            // failures.
            ASSERT_FALSE(row.isNull());
            EXPECT_GT(row["hp"].asInt(), 0);
            EXPECT_GT(row["scorevalue"].asInt(), 0);
            // An interval of 0 would fire every frame.
            EXPECT_GE(row["shootspace"].asDouble(), 0.5);
            EXPECT_TRUE(kEnemyTracks.count(row["shootType"].asInt()));
            EXPECT_TRUE(kEnemyTracks.count(row["shootType2"].asInt()));
            EXPECT_GE(row["bulletnum"].asInt(), 1);
            // Enemy bullet types only: 1 to 13 are the player's shots and missiles.
            for (const char* key : {"bullettype", "bullettype2"}) {
                EXPECT_GE(row[key].asInt(), 14) << key;
                EXPECT_LE(row[key].asInt(), 41) << key;
            }
        }
        const Json::Value boss = rowOf(root, 100 + level);
        // The boss's second interval is used as whole seconds; below 1 it would fire every frame.
        EXPECT_GE(boss["shootspace2"].asDouble(), 1.0) << level;
        // The third shot is checked for the boss alone, and in the upper part of the 14 to 41
        // allowed for the first two.
        EXPECT_GE(boss["bullettype3"].asInt(), 31) << level;
        EXPECT_LE(boss["bullettype3"].asInt(), 41) << level;
        EXPECT_GE(boss["bulletnum3"].asInt(), 1) << level;
    }
}

TEST(LevelData, DifficultyRisesFromTheFirstLevelToTheLast) {
    std::vector<Json::Value> levels;
    for (int level = 0; level < kLevels; ++level) {
        levels.push_back(readLevel(level));
    }
    for (int type = 1; type <= 5; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        // Starts at 1 because each level is compared with the one before. Hit points must rise at
        // every step, while the interval and the bullet count may stay level between neighbours.
        for (int level = 1; level < kLevels; ++level) {
            const Json::Value before = rowOf(levels[static_cast<std::size_t>(level - 1)], type);
            const Json::Value now = rowOf(levels[static_cast<std::size_t>(level)], type);
            EXPECT_GT(now["hp"].asInt(), before["hp"].asInt()) << level;
            EXPECT_LE(now["shootspace"].asDouble(), before["shootspace"].asDouble()) << level;
            EXPECT_GE(now["bulletnum"].asInt(), before["bulletnum"].asInt()) << level;
        }
        // The steps above would accept values that never change, so the two ends must also differ
        // clearly: a first interval of 2.0 needs a last one below 1.4.
        const Json::Value first = rowOf(levels.front(), type);
        const Json::Value last = rowOf(levels.back(), type);
        EXPECT_GT(last["bulletnum"].asInt(), first["bulletnum"].asInt());
        EXPECT_LT(last["shootspace"].asDouble(), first["shootspace"].asDouble() * 0.7);
    }
    for (int level = 1; level < kLevels; ++level) {
        // A boss's type contains its level, so the previous boss is 100 + (level - 1). For level 4
        // this compares type 103 of level 3 with type 104 of level 4.
        const Json::Value before = rowOf(levels[static_cast<std::size_t>(level - 1)], 99 + level);
        const Json::Value now = rowOf(levels[static_cast<std::size_t>(level)], 100 + level);
        EXPECT_GT(now["hp"].asInt(), before["hp"].asInt()) << level;
        EXPECT_LE(now["shootspace"].asDouble(), before["shootspace"].asDouble()) << level;
        EXPECT_GE(now["bulletnum"].asInt(), before["bulletnum"].asInt()) << level;
    }
}

TEST(LevelData, ChapterFileListsFifteenLevelsWhosePicturesExist) {
    const std::string text = readFile(packRoot() / "json" / "map_0.json");
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    // RapidJSON asserts on a wrong type or a missing member instead of returning null, so each
    // access below comes after the check that permits it.
    ASSERT_FALSE(doc.HasParseError());
    ASSERT_TRUE(doc.IsObject());
    ASSERT_TRUE(doc.HasMember("data"));
    ASSERT_TRUE(doc["data"].IsArray());
    ASSERT_EQ(doc["data"].Size(), 15u);
    std::set<std::string> pictures;
    for (const auto& level : doc["data"].GetArray()) {
        ASSERT_TRUE(level.IsObject());
        ASSERT_TRUE(level.HasMember("name") && level["name"].IsString());
        ASSERT_TRUE(level.HasMember("picture") && level["picture"].IsString());
        const std::string picture = level["picture"].GetString();
        EXPECT_TRUE(pngSize(packRoot() / "Image" / picture).has_value()) << picture;
        // A picture used twice enters the set once, which leaves it smaller than 15.
        pictures.insert(picture);
    }
    EXPECT_EQ(pictures.size(), 15u) << "every level button should have its own picture";
}

TEST(LevelData, PackCarriesTheHandWrittenFilesUnchanged) {
    // Walks the source folder and not the pack, so files that only the pack has are not compared.
    for (const auto& f : std::filesystem::directory_iterator(
             std::filesystem::path(WINGFIRE_SOURCE_DIR) / "assets" / "json")) {
        EXPECT_EQ(readFile(f.path()), readFile(packRoot() / "json" / f.path().filename()))
            << f.path().filename();
    }
}
