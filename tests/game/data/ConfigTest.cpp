/*
 * Checks what Config gives the game: the built-in plane table, the audio flag and the enemy table
 * of the level read last. Config is one object for the whole process, so the plane and audio tests
 * purge it first to drop state left by earlier tests. Level tests write JSON into a temporary
 * resource root, call readJson() and then fetch the table with getEnemyType(), in that order,
 * because a read replaces the table. The last test reads a level from the asset pack instead and
 * checks only the rows that must be there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/DataTestSupport.h"

namespace game::test {
namespace {

// The columns that differ from plane to plane. The picture follows from the type, and the shooting
// interval is 0.2 for every plane, so the loop checks those without a column.
struct PlaneRowCase {
    int type;
    const char* name;
    int hp, ap, bullettype, bulletnum, wingbullettype, wingbulletnum;
    int leftwingshoot, rightwingshoot, price;
};

TEST(PlaneTableTest, HoldsTheSixBuiltInPlanesInTypeOrder) {
    Config::purge();
    const std::vector<PlaneRowCase> expected = {
        {1, "发现号", 1000, 10, 1, 3, 2, 2, 1, 1, 0},
        {2, "战神号", 1200, 12, 3, 4, 4, 2, 1, 1, 3000},
        {3, "传奇号", 1500, 15, 5, 4, 6, 2, 1, 1, 8000},
        {4, "龙神号", 1800, 18, 7, 4, 8, 3, 2, 3, 30000},
        {5, "荣耀号", 2000, 20, 9, 5, 10, 3, 2, 3, 50000},
        {6, "银河号", 2500, 20, 11, 6, 12, 3, 2, 3, 80000},
    };
    std::map<int, PlaneType> table = Config::sharedConfig()->getPlaneType();
    // Has to stop the test on a mismatch: the loop moves the row iterator once per expected plane
    // and would run past the end of a shorter table.
    ASSERT_EQ(table.size(), expected.size());
    auto row = table.begin();
    for (const PlaneRowCase& e : expected) {
        SCOPED_TRACE(e.type);
        ASSERT_EQ(row->first, e.type);
        const PlaneType& p = row->second;
        EXPECT_EQ(p.type, e.type);
        // Type 3, for example, gives "plane3-1.png".
        EXPECT_EQ(p.picture, "plane" + std::to_string(e.type) + "-1.png");
        EXPECT_EQ(p.name, e.name);
        EXPECT_EQ(p.hp, e.hp);
        EXPECT_EQ(p.ap, e.ap);
        EXPECT_EQ(p.bullettype, e.bullettype);
        EXPECT_EQ(p.bulletnum, e.bulletnum);
        EXPECT_EQ(p.wingbullettype, e.wingbullettype);
        EXPECT_EQ(p.wingbulletnum, e.wingbulletnum);
        EXPECT_FLOAT_EQ(p.shootspace, 0.2f);
        EXPECT_EQ(p.leftwingshoot, e.leftwingshoot);
        EXPECT_EQ(p.rightwingshoot, e.rightwingshoot);
        EXPECT_EQ(p.price, e.price);
        // Fields that only owned copies fill.
        PlaneType owned;
        // Only these four fields are copied into a default plane, so equality with PlaneType{}
        // means that all four still have their defaults, whatever those are.
        owned.exlevel = p.exlevel;
        owned.pos = p.pos;
        owned.index = p.index;
        owned.level = p.level;
        EXPECT_EQ(owned, PlaneType{});
        EXPECT_EQ((std::vector<int>{p.index0, p.index1, p.index2, p.index3, p.index4, p.index5}),
                  std::vector<int>(6, 0));
        EXPECT_EQ(p.flyframes, 0);
        EXPECT_EQ(p.turnframes, 0);
        ++row;
    }
}

TEST(PlaneTableTest, CallersGetCopies) {
    Config::purge();
    std::map<int, PlaneType> copy = Config::sharedConfig()->getPlaneType();
    // Changes and shrinks the caller's map. The next two calls must still see 1000 hit points and
    // six rows.
    copy[1].hp = 1;
    copy.erase(6);
    EXPECT_EQ(Config::sharedConfig()->getPlaneType().at(1).hp, 1000);
    EXPECT_EQ(Config::sharedConfig()->getPlaneType().size(), 6u);
}

TEST(AudioFlagTest, StartsOnAndStaysWhereItIsSetUntilTheProcessEnds) {
    Config::purge();
    EXPECT_TRUE(Config::sharedConfig()->getAudioState());
    Config::sharedConfig()->updateAudioState(false);
    EXPECT_FALSE(Config::sharedConfig()->getAudioState());
    // Asking twice shows that reading the flag does not flip it.
    EXPECT_FALSE(Config::sharedConfig()->getAudioState());
    // Purging plays the end of the process. The flag comes back on, so it lives in Config alone
    // and is not saved.
    Config::purge();
    EXPECT_TRUE(Config::sharedConfig()->getAudioState());
}

// Level files are read from a fixture folder that stands in for the resource root.
class LevelFileTest : public DataTest {
protected:
    void SetUp() override {
        // The base class must go first: it points the resource root at the asset pack and would
        // otherwise undo the next line.
        DataTest::SetUp();
        engine::FileUtils::getInstance().setResourceRoot(m_root.path());
    }

    void writeLevel(const std::string& name, const std::string& text) {
        writeFile(m_root / name, text);
    }
    // Returns whatever table Config holds after the read, so a failed read shows as an empty map.
    // The name may be null.
    static std::map<int, EnemyType> read(const char* name) {
        Config::sharedConfig()->readJson(name);
        return Config::sharedConfig()->getEnemyType();
    }
    // The map is ordered by type, so expected lists are written in ascending order, not in the
    // order of the rows in the file.
    static std::vector<int> typesOf(const std::map<int, EnemyType>& table) {
        std::vector<int> types;
        for (const auto& [type, row] : table) types.push_back(type);
        return types;
    }

    TempDir m_root;
};

TEST_F(LevelFileTest, ReadsEveryMemberOfARow) {
    // The numbered bullet members differ (21, 22, 23 and 2, 3, 4), so a value read into its
    // neighbour's field shows up. The extra members "name" and "unknown" must do no harm.
    writeLevel("level_1.json", R"({"name":"ignored","data":[
        {"type":3,"picture":"enemy3.png","hp":120,"movetype":4,"scorevalue":300,
         "bullettype":21,"bulletnum":2,"bullettype2":22,"bulletnum2":3,"bullettype3":23,
         "bulletnum3":4,"shootspace":1.5,"shootspace2":2.25,"shootType":11,"shootType2":12,
         "unknown":7}]})");
    std::map<int, EnemyType> table = read("level_1.json");
    ASSERT_EQ(typesOf(table), std::vector<int>{3});
    const EnemyType& e = table.at(3);
    EXPECT_EQ(e.picture, "enemy3.png");
    // The JSON has no such member; this value is there without the file giving it.
    EXPECT_EQ(e.bulletpicture, "bullet1.png");
    EXPECT_EQ(e.hp, 120);
    EXPECT_EQ(e.movetype, 4);
    EXPECT_EQ(e.scorevalue, 300);
    EXPECT_EQ(e.bullettype, 21);
    EXPECT_EQ(e.bulletnum, 2);
    EXPECT_EQ(e.bullettype2, 22);
    EXPECT_EQ(e.bulletnum2, 3);
    EXPECT_EQ(e.bullettype3, 23);
    EXPECT_EQ(e.bulletnum3, 4);
    EXPECT_FLOAT_EQ(e.shootspace, 1.5f);
    EXPECT_FLOAT_EQ(e.shootspace2, 2.25f);
    EXPECT_EQ(e.shootType, 11);
    EXPECT_EQ(e.shootType2, 12);
}

TEST_F(LevelFileTest, MissingMembersReadAsZeroAndARowWithoutTypeIsRowZero) {
    writeLevel("level_2.json", R"({"data":[{"type":1,"hp":50,"shootspace":1.5},{"hp":9}]})");
    std::map<int, EnemyType> table = read("level_2.json");
    // The row with only "hp":9 gets type 0 and therefore sorts before type 1, although it comes
    // second in the file.
    ASSERT_EQ(typesOf(table), (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(table.at(1).shootspace, 1.5f);
    EXPECT_FLOAT_EQ(table.at(1).shootspace2, 0.0f);
    EXPECT_EQ(table.at(1).picture, "");
    EXPECT_EQ(table.at(1).scorevalue, 0);
    EXPECT_EQ(table.at(0).hp, 9);
}

TEST_F(LevelFileTest, TheFirstRowOfATypeWins) {
    writeLevel("dup.json", R"({"data":[{"type":2,"hp":10},{"type":1,"hp":5},{"type":2,"hp":99}]})");
    std::map<int, EnemyType> table = read("dup.json");
    ASSERT_EQ(typesOf(table), (std::vector<int>{1, 2}));
    // The later row with 99 is dropped, not merged or written over the first.
    EXPECT_EQ(table.at(2).hp, 10);
}

TEST_F(LevelFileTest, ASecondReadReplacesTheFirst) {
    writeLevel("a.json", R"({"data":[{"type":1},{"type":2},{"type":100}]})");
    writeLevel("b.json", R"({"data":[{"type":3,"hp":7},{"type":101}]})");
    read("a.json");
    std::map<int, EnemyType> table = read("b.json");
    // Types 1, 2 and 100 are gone: tables of two levels are never mixed.
    EXPECT_EQ(typesOf(table), (std::vector<int>{3, 101}));
    // A bad file after a good one leaves nothing behind either.
    EXPECT_TRUE(read("missing.json").empty());
}

TEST_F(LevelFileTest, FoundThroughTheSearchPaths) {
    writeLevel("json/level_4.json", R"({"data":[{"type":104}]})");
    // The file lies in the json folder but is asked for by its bare name, so only the search path
    // can lead to it.
    engine::FileUtils::getInstance().addSearchPath("json", true);
    EXPECT_EQ(typesOf(read("level_4.json")), std::vector<int>{104});
}

// One damaged file: a label for the failure message, the text, and the row types that must still
// come out of it.
struct BadLevelCase {
    const char* what;
    std::string text;
    std::vector<int> types;
};

std::string manyRows(int count) {
    std::string text = R"({"data":[)";
    for (int i = 0; i < count; ++i) {
        // The comma goes before every row but the first, since JSON allows none after the last.
        if (i > 0) text += ',';
        text += R"({"type":)" + std::to_string(i) +
                R"(,"picture":"enemy.png","hp":100,"shootspace":1.0})";
    }
    return text + "]}";
}

TEST_F(LevelFileTest, BadFilesGiveAnEmptyTableOrDefaultsAndNeverCrash) {
    // Two outcomes are told apart. Text that does not parse loses the whole file: 1e999 is too big
    // even for a double. Text that parses keeps its rows, and a value of the wrong kind or size
    // reads as 0: hp 1e40 does not fit an int, shootspace 1e300 does not fit a float, and type "2"
    // makes row 0. The garbage case gives its length, 10, because it starts with a zero byte and
    // would otherwise end there.
    const std::vector<BadLevelCase> cases = {
        {"empty", "", {}},
        {"not JSON", "this is no level", {}},
        {"truncated", R"({"data":[{"type":1,"hp":10},{"type":2,"h)", {}},
        {"root is an array", R"([{"type":1}])", {}},
        {"root is a number", "42", {}},
        {"data missing", R"({"rows":[{"type":1}]})", {}},
        {"data is an object", R"({"data":{"type":1,"hp":3}})", {}},
        {"data is a string", R"({"data":"rows"})", {}},
        {"rows are not objects", R"({"data":[1,"two",[3],null,{"type":4}]})", {4}},
        {"strings where numbers belong",
         R"({"data":[{"type":"2","hp":"many","shootspace":"1.5"}]})",
         {0}},
        {"huge numbers",
         R"({"data":[{"type":1,"hp":1e40,"scorevalue":99999999999999999999,"shootspace":1e300}]})",
         {1}},
        {"number too big to parse", R"({"data":[{"type":1,"hp":1e999}]})", {}},
        {"nesting deeper than the reader goes", std::string(100000, '['), {}},
        {"binary garbage", std::string("\x00\xff\xfe{\"data\"", 10), {}},
    };
    for (const BadLevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeLevel("bad.json", c.text);
        // Every case reuses the name bad.json, so what FileUtils remembers from the case before is
        // dropped first.
        engine::FileUtils::getInstance().purgeCachedEntries();
        std::map<int, EnemyType> table = read("bad.json");
        EXPECT_EQ(typesOf(table), c.types);
        // Holds for every surviving row, including the good one of type 4, which leaves these
        // members out. With an empty table the loop checks nothing.
        for (const auto& [type, row] : table) {
            EXPECT_EQ(row.hp, 0);
            EXPECT_EQ(row.scorevalue, 0);
            EXPECT_FLOAT_EQ(row.shootspace, 0.0f);
        }
    }
}

TEST_F(LevelFileTest, AVeryLargeFileIsReadWhole) {
    writeLevel("big.json", manyRows(20000));
    std::map<int, EnemyType> table = read("big.json");
    ASSERT_EQ(table.size(), 20000u);
    // Types run from 0 to 19999, so finding the last one shows that the end of the file was
    // reached.
    EXPECT_EQ(table.at(19999).hp, 100);
}

TEST_F(LevelFileTest, NullNameGivesAnEmptyTable) {
    writeLevel("a.json", R"({"data":[{"type":1}]})");
    // Fills the table first, so that the empty result shows it was cleared and not merely never
    // filled.
    read("a.json");
    EXPECT_TRUE(read(nullptr).empty());
}

class ShippedLevelTest : public DataTest {};

TEST_F(ShippedLevelTest, FirstLevelHoldsTheFiveEnemyKindsAndItsBoss) {
    engine::FileUtils::getInstance().addSearchPath("json", true);
    Config::sharedConfig()->readJson("level_0.json");
    std::map<int, EnemyType> table = Config::sharedConfig()->getEnemyType();
    // Further rows are allowed, as the size is not checked. Hit points and interval must be above
    // 0 because a missing or mistyped member reads as 0.
    for (int type : {1, 2, 3, 4, 5, 100}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(table.count(type), 1u);
        EXPECT_GT(table.at(type).hp, 0);
        EXPECT_GT(table.at(type).shootspace, 0.0f);
    }
}

}  // namespace
}  // namespace game::test
