/*
 * Checks GameData, the player's progress, together with the key-value store that keeps it between
 * runs. Tests change values through the shared GameData object and compare its fields with the
 * store, either as the running process sees it or as its files hold it on disk. To see what lasts,
 * they call restartProcess() and then fetch GameData again, because the purge ends the old object.
 * Mode, current level and selected plane are expected to start over, while balances, highest level
 * and best scores must come back.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/data/DataTestSupport.h"

namespace game::test {
namespace {

using engine::KeyValueStore;

class GameDataTest : public DataTest {
protected:
    // The odd default marks a key that is not in the store. It cannot be mistaken for a stored 0
    // or for the -1 that getBestScore() gives for no score.
    static int stored(const std::string& key) {
        return KeyValueStore::getInstance().getIntegerForKey(key, -12345);
    }

    // The value that the store's files hold, the main file and its write-ahead log, copied as
    // a process killed at this moment would leave them: what has been committed, as opposed to
    // what is still in the process.
    int flushedValue(const std::string& key) const {
        TempDir copy;
        std::filesystem::copy_file(writablePath("UserDefault.sqlite"), copy / "copy.sqlite");
        // Without the log, the copy could miss commits not yet moved into the main file. SQLite
        // looks for the log under the database name plus "-wal", so both copies must share the
        // name copy.sqlite.
        if (std::filesystem::exists(writablePath("UserDefault.sqlite-wal"))) {
            std::filesystem::copy_file(writablePath("UserDefault.sqlite-wal"),
                                       copy / "copy.sqlite-wal");
        }
        sqlite3* db = nullptr;
        int value = -12345;
        // Opened for writing because SQLite may have to recover the copied log. The create flag is
        // left out, so a missing copy fails instead of becoming an empty database.
        if (sqlite3_open_v2((copy / "copy.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* select = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = ?1", -1, &select,
                                   nullptr) == SQLITE_OK) {
                sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                // With no such row the value stays -12345, the same mark that stored() uses.
                if (sqlite3_step(select) == SQLITE_ROW) value = sqlite3_column_int(select, 0);
            }
            // The statement must be finalized before the database closes, or sqlite3_close()
            // refuses. Both calls accept null, so a failed open or prepare can pass through here
            // too.
            sqlite3_finalize(select);
        }
        sqlite3_close(db);
        return value;
    }
};

TEST_F(GameDataTest, EveryStoringSetterHasFlushedItsValueWhenItReturns) {
    struct Case {
        const char* key;
        std::function<void(GameData&)> set;
        int expected;
    };
    // The cases run in this order on one object, and the adding ones build on the setter before
    // them: 321 + 4 = 325 and 17 + 3 = 20.
    const std::vector<Case> cases = {
        {"money", [](GameData& d) { d.setMoney(321); }, 321},
        {"money", [](GameData& d) { d.addMoney(4); }, 325},
        {"coin", [](GameData& d) { d.setCoin(17); }, 17},
        {"coin", [](GameData& d) { d.addCoin(3); }, 20},
        {"maplevel", [](GameData& d) { d.setMapMaxLevel(5); }, 5},
        {"smallplane", [](GameData& d) { d.setSmallPlane(8); }, 8},
    };
    GameData* data = GameData::shareGameData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        c.set(*data);
        EXPECT_EQ(flushedValue(c.key), c.expected);
    }
}

TEST_F(GameDataTest, FirstStartGivesTheDefaults) {
    GameData* data = GameData::shareGameData();
    EXPECT_EQ(data->m_iGameMode, 1);
    EXPECT_EQ(data->m_iCurLevel, 0);
    EXPECT_EQ(data->m_iMaxLevel, 1);
    EXPECT_EQ(data->m_iLevel, 1);
    EXPECT_EQ(data->m_iXp, 1);
    EXPECT_EQ(data->m_iMoney, 2000);
    EXPECT_EQ(data->m_iCoin, 200);
    EXPECT_EQ(data->m_iSelectPlane, 1);
    EXPECT_EQ(data->m_iSmallPlane, 3);
    // Reading does not write defaults into the store.
    EXPECT_TRUE(KeyValueStore::getInstance().entries().empty());
    // A second call must hand out the same object, not load another.
    EXPECT_EQ(GameData::shareGameData(), data);
}

TEST_F(GameDataTest, StartReadsEveryKeyFromTheStore) {
    const std::vector<std::pair<std::string, int>> values = {
        {"level", 4},  {"maplevel", 9}, {"smallplane", 0},  {"xp", 77},
        {"money", 12}, {"coin", -3},    {"selectplane", 5},
    };
    // Each value differs from its default, so a key that is not read shows. The 0 and the -3 also
    // prove that a stored zero is not taken for a missing key and that a negative balance is
    // loaded as it is.
    for (const auto& [key, value] : values)
        KeyValueStore::getInstance().setIntegerForKey(key, value);
    restartProcess();
    GameData* data = GameData::shareGameData();
    EXPECT_EQ(data->m_iLevel, 4);
    EXPECT_EQ(data->m_iMaxLevel, 9);
    EXPECT_EQ(data->m_iSmallPlane, 0);
    EXPECT_EQ(data->m_iXp, 77);
    EXPECT_EQ(data->m_iMoney, 12);
    EXPECT_EQ(data->m_iCoin, -3);
    EXPECT_EQ(data->m_iSelectPlane, 5);
    // Mode and current level are not among the keys, so they have their starting values even with
    // a full store.
    EXPECT_EQ(data->m_iGameMode, 1);
    EXPECT_EQ(data->m_iCurLevel, 0);
}

TEST_F(GameDataTest, BestScoresAreKeptPerLevelOnlyWhenBeaten) {
    GameData* data = GameData::shareGameData();
    // -1 means that no win has been recorded, which keeps it apart from a best score of 0.
    EXPECT_EQ(data->getBestScore(3), -1);
    EXPECT_TRUE(data->recordScore(3, 1200));
    EXPECT_EQ(flushedValue("best3"), 1200);
    // An equal score does not beat the best; only a higher one is stored and returns true.
    EXPECT_FALSE(data->recordScore(3, 1200));
    EXPECT_FALSE(data->recordScore(3, 900));
    EXPECT_TRUE(data->recordScore(3, 12340));
    // A first win with nothing scored is still a best; a negative score counts as 0.
    EXPECT_TRUE(data->recordScore(0, -50));
    EXPECT_EQ(stored("best0"), 0);
    // Levels the map cannot open keep nothing.
    EXPECT_FALSE(data->recordScore(15, 10));
    EXPECT_FALSE(data->recordScore(-1, 10));
    EXPECT_EQ(data->getBestScore(15), -1);
    EXPECT_EQ(stored("best15"), -12345);
    EXPECT_EQ(stored("best-1"), -12345);

    restartProcess();
    data = GameData::shareGameData();
    EXPECT_EQ(data->getBestScore(3), 12340);
    EXPECT_EQ(data->getBestScore(0), 0);
    EXPECT_EQ(data->getBestScore(4), -1);
    // Only the best-score keys were added.
    std::vector<std::string> keys;
    for (const auto& [key, value] : KeyValueStore::getInstance().entries()) keys.push_back(key);
    // The entries come in key order: best3 was written first but stands second.
    EXPECT_EQ(keys, (std::vector<std::string>{"best0", "best3"}));
    EXPECT_EQ(keys,
              (std::vector<std::string>{GameData::bestScoreKey(0), GameData::bestScoreKey(3)}));
}

// The replay check asks GameData which store keys are best scores.
TEST_F(GameDataTest, BestScoreKeysAreKnownByTheirForm) {
    // The form is "best" followed by digits and nothing else, in that case. It says nothing of the
    // range: best99 passes although no level 99 can be opened.
    const std::pair<const char*, bool> cases[] = {
        {"best0", true},   {"best14", true}, {"best99", true},  {"best", false},
        {"best-1", false}, {"bestx", false}, {"best3 ", false}, {"Best3", false}};
    for (const auto& [key, isBest] : cases) EXPECT_EQ(GameData::isBestScoreKey(key), isBest) << key;
}

TEST_F(GameDataTest, ADamagedBestScoreReadsAsNone) {
    // Negative values cannot come from recordScore(), which raises them to 0, so they count as
    // damage. INT_MAX is a proper score, and one that can no longer be beaten.
    KeyValueStore::getInstance().setIntegerForKey("best2", -7);
    KeyValueStore::getInstance().setIntegerForKey("best5", INT_MIN);
    KeyValueStore::getInstance().setIntegerForKey("best6", INT_MAX);
    restartProcess();
    GameData* data = GameData::shareGameData();
    EXPECT_EQ(data->getBestScore(2), -1);
    EXPECT_EQ(data->getBestScore(5), -1);
    EXPECT_EQ(data->getBestScore(6), INT_MAX);
    // The next win replaces the damaged entry.
    EXPECT_TRUE(data->recordScore(2, 40));
    EXPECT_EQ(stored("best2"), 40);
    EXPECT_FALSE(data->recordScore(6, INT_MAX));
}

TEST_F(GameDataTest, LevelsClampAtFourteenOnlyAndOnlyTheHighestIsStored) {
    struct Case {
        int level;
        int expected;
    };
    for (Case c :
         {Case{20, 14}, Case{15, 14}, Case{14, 14}, Case{3, 3}, Case{0, 0}, Case{-2, -2}}) {
        SCOPED_TRACE(c.level);
        GameData* data = GameData::shareGameData();
        // The snapshot shows that setMapLevel() changes only the field. It is taken anew in each
        // round because setMapMaxLevel() writes to the store at the end of the round before.
        auto before = KeyValueStore::getInstance().entries();
        data->setMapLevel(c.level);
        EXPECT_EQ(data->m_iCurLevel, c.expected);
        EXPECT_EQ(KeyValueStore::getInstance().entries(), before);

        // Sets the highest level and does not just raise it: 3 after 14 is stored as 3. There is
        // no lower limit either, so -2 stays -2.
        data->setMapMaxLevel(c.level);
        EXPECT_EQ(data->m_iMaxLevel, c.expected);
        EXPECT_EQ(stored("maplevel"), c.expected);
    }
}

TEST_F(GameDataTest, BalancesAddUpAndAreStoredAtOnce) {
    GameData* data = GameData::shareGameData();
    data->setMoney(5);
    data->addMoney(2);
    EXPECT_EQ(data->m_iMoney, 7);
    EXPECT_EQ(stored("money"), 7);
    data->setCoin(40);
    // A negative amount is how coins are spent: 40 - 15 = 25.
    data->addCoin(-15);
    EXPECT_EQ(data->m_iCoin, 25);
    EXPECT_EQ(stored("coin"), 25);
    data->setSmallPlane(2);
    EXPECT_EQ(stored("smallplane"), 2);

    restartProcess();
    data = GameData::shareGameData();
    EXPECT_EQ(data->m_iMoney, 7);
    EXPECT_EQ(data->m_iCoin, 25);
    EXPECT_EQ(data->m_iSmallPlane, 2);
}

TEST_F(GameDataTest, ABalanceAtTheEndOfTheRangeStaysThereInsteadOfWrapping) {
    GameData* data = GameData::shareGameData();
    data->setMoney(INT_MAX - 1);
    // INT_MAX - 1 + 5 does not fit an int, so the sum has to be limited before it is stored; a
    // wrapped one would turn a fortune into a debt. The coins below check the other end, INT_MIN +
    // 1 - 5.
    data->addMoney(5);
    EXPECT_EQ(data->m_iMoney, INT_MAX);
    EXPECT_EQ(stored("money"), INT_MAX);
    data->setCoin(INT_MIN + 1);
    data->addCoin(-5);
    EXPECT_EQ(data->m_iCoin, INT_MIN);
}

TEST_F(GameDataTest, TheSelectedPlaneIsForgottenAfterARestart) {
    GameData::shareGameData()->setSelcetPlane(4);
    EXPECT_EQ(GameData::shareGameData()->m_iSelectPlane, 4);
    // GameData reads this key at start, but the setter does not write it. After the restart the
    // default 1 therefore comes back.
    EXPECT_EQ(stored("selectplane"), -12345);
    restartProcess();
    EXPECT_EQ(GameData::shareGameData()->m_iSelectPlane, 1);
}

TEST_F(GameDataTest, ModeAndCurrentLevelStartOverWithEveryProcess) {
    GameData* data = GameData::shareGameData();
    data->m_iGameMode = 2;
    data->setMapLevel(6);
    // Of the three values set here only this one goes to the store, so the 6 survives while mode
    // and current level fall back to 1 and 0.
    data->setMapMaxLevel(6);
    restartProcess();
    data = GameData::shareGameData();
    EXPECT_EQ(data->m_iGameMode, 1);
    EXPECT_EQ(data->m_iCurLevel, 0);
    EXPECT_EQ(data->m_iMaxLevel, 6);
}

TEST_F(GameDataTest, ACorruptStoreStartsWithDefaultsAndTheOwnedPlanesSurvive) {
    GameData::shareGameData()->setMoney(999);
    GameData::shareGameData()->addHero(Config::sharedConfig()->getPlaneType().at(2));
    // Closes the store, so that its file can be overwritten below without an open database still
    // using it.
    restartProcess();
    writeFile(writablePath("UserDefault.sqlite"), "this is not a database at all, just words");
    std::error_code ignored;
    // A log left behind could bring the old contents back, so it goes along with its index file.
    // The error code keeps a missing file from throwing.
    std::filesystem::remove(writablePath("UserDefault.sqlite-wal"), ignored);
    std::filesystem::remove(writablePath("UserDefault.sqlite-shm"), ignored);

    GameData* data = GameData::shareGameData();
    EXPECT_EQ(data->m_iMoney, 2000);
    // The 999 is lost with the store, but the plane added above is still there after the one that
    // was there already. Owned planes therefore do not depend on UserDefault.sqlite.
    ASSERT_EQ(data->getHeros().size(), 2u);
    EXPECT_EQ(data->getHeros()[1].type, 2);
}

}  // namespace
}  // namespace game::test
