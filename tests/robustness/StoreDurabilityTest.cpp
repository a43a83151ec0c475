// When the key-value store pays for syncing, and what survives a power cut or a full disk.
// Every write syncs the log; copying the log into the main file (a checkpoint, two more syncs)
// comes once per kCheckpointFrames frames, at sync() and at close().
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "engine/platform/FaultyDisk.h"
#include "game/GameTestSupport.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

class StoreDurabilityTest : public GameTest {
protected:
    static engine::KeyValueStore& store() { return engine::KeyValueStore::getInstance(); }

    // The value under the key in a copy of the main file without its log; "" when absent.
    [[nodiscard]] std::string valueInMainFileAlone(const std::string& key) const {
        TempDir copy;
        fs::copy_file(store().databasePath(), copy / "UserDefault.sqlite");
        sqlite3* db = nullptr;
        std::string value;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_open((copy / "UserDefault.sqlite").c_str(), &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = ?1", -1, &statement,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            }
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }
};

TEST_F(StoreDurabilityTest, CoinPickUpsCheckpointOnlyOncePerLogOfFrames) {
    GameData* data = GameData::shareGameData();
    data->addMoney(1);
    EXPECT_EQ(valueInMainFileAlone("money"), "") << "a single pick-up paid for a checkpoint";

    // Each pick-up adds one frame to the log; the flush of the one that fills it checkpoints.
    int firstCheckpoint = 0;
    for (int pickUp = 2;
         pickUp <= engine::KeyValueStore::kCheckpointFrames + 1 && firstCheckpoint == 0; ++pickUp) {
        data->addMoney(1);
        if (valueInMainFileAlone("money") == std::to_string(data->m_iMoney))
            firstCheckpoint = pickUp;
    }
    // The log also holds the few frames of the store's creation.
    EXPECT_GE(firstCheckpoint, engine::KeyValueStore::kCheckpointFrames - 8);
    EXPECT_LE(firstCheckpoint, engine::KeyValueStore::kCheckpointFrames);

    // After the checkpoint the log starts over.
    data->addMoney(1);
    EXPECT_EQ(valueInMainFileAlone("money"), std::to_string(data->m_iMoney - 1));
}

TEST_F(StoreDurabilityTest, SyncAndCloseCarryEveryWriteIntoTheMainFile) {
    GameData* data = GameData::shareGameData();
    data->setMoney(5);
    data->setCoin(6);
    store().sync();
    EXPECT_EQ(valueInMainFileAlone("money"), "5");
    EXPECT_EQ(valueInMainFileAlone("coin"), "6");

    data->setMapMaxLevel(3);
    store().close();
    EXPECT_EQ(valueInMainFileAlone("maplevel"), "3");
    EXPECT_FALSE(fs::exists(store().databasePath() + "-wal")) << "the log outlived a clean close";
}

// The value under the key in what a power cut leaves of the store: each file as it was at its
// last sync; "" when absent.
std::string valueAfterPowerCut(const engine::test::FaultyDisk& disk, const std::string& key) {
    TempDir copy;
    const std::string db = engine::KeyValueStore::getInstance().databasePath();
    for (const char* suffix : {"", "-wal"}) {
        if (auto bytes = disk.afterPowerCut(db + suffix))
            writeFile(copy / ("UserDefault.sqlite" + std::string(suffix)), *bytes);
    }
    sqlite3* handle = nullptr;
    std::string value;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open((copy / "UserDefault.sqlite").c_str(), &handle) == SQLITE_OK &&
        sqlite3_prepare_v2(handle, "SELECT value FROM entries WHERE key = ?1", -1, &statement,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return value;
}

TEST_F(StoreDurabilityTest, AFlushedWriteSurvivesAPowerCutTheMomentItReturns) {
    engine::test::FaultyDisk disk;
    restartProcess();
    GameData* data = GameData::shareGameData();
    // Coin pick-ups, then the rewards of a won level: each is on disk when its call returns,
    // across a checkpoint as well.
    for (int pickUp = 0; pickUp < engine::KeyValueStore::kCheckpointFrames + 20; ++pickUp) {
        data->addMoney(1);
        if (pickUp % 16 == 0 || pickUp >= engine::KeyValueStore::kCheckpointFrames - 16) {
            ASSERT_EQ(valueAfterPowerCut(disk, "money"), std::to_string(data->m_iMoney))
                << "pick-up " << pickUp;
        }
    }
    data->setMapMaxLevel(7);
    data->setSmallPlane(4);
    EXPECT_EQ(valueAfterPowerCut(disk, "maplevel"), "7");
    EXPECT_EQ(valueAfterPowerCut(disk, "smallplane"), "4");
    restartProcess();
}

// Coins of a battle on a disk without room. A little room: the log fills it by itself, and the
// store wins it back by cutting the log. No room at all: the values wait, and go to disk as
// soon as there is room again (here at exit).
TEST_F(StoreDurabilityTest, EveryCoinOfABattleOnAFullDiskIsStoredOnceThereIsRoom) {
    engine::test::FaultyDisk disk;
    restartProcess();
    GameData* data = GameData::shareGameData();
    data->setMoney(1000);
    data->setCoin(10);
    data->setMapMaxLevel(3);
    auto battle = [] {
        GameData* player = GameData::shareGameData();
        for (int coin = 0; coin < 62; ++coin) {
            player->addMoney(1);
            if (coin % 16 == 0) player->addCoin(1);
        }
        player->setMapMaxLevel(player->m_iMaxLevel + 1);
        player->setSmallPlane(player->m_iSmallPlane + 1);
    };

    // Two log frames of room.
    disk.setRoom(8 * 1024 + 100);
    battle();
    EXPECT_GT(disk.refusedWrites(), 10) << "the log never ran out of room";
    restartProcess();
    data = GameData::shareGameData();
    EXPECT_EQ(data->m_iMoney, 1062);
    EXPECT_EQ(data->m_iCoin, 14);
    EXPECT_EQ(data->m_iMaxLevel, 4);
    EXPECT_EQ(data->m_iSmallPlane, 4);

    disk.setFull(true);
    const int refused = disk.refusedWrites();
    battle();
    EXPECT_GT(disk.refusedWrites(), refused + 60);
    // Held back, and read as held.
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("money"), 1124);
    disk.setFull(false);
    restartProcess();
    data = GameData::shareGameData();
    EXPECT_EQ(data->m_iMoney, 1124);
    EXPECT_EQ(data->m_iCoin, 18);
    EXPECT_EQ(data->m_iMaxLevel, 5);
    EXPECT_EQ(data->m_iSmallPlane, 5);

    // Room that comes back during the run: the next write carries the held values along.
    disk.setFull(true);
    battle();
    disk.setFull(false);
    data->addMoney(1);
    EXPECT_EQ(valueAfterPowerCut(disk, "coin"), "22");
    EXPECT_EQ(valueAfterPowerCut(disk, "maplevel"), "6");
    restartProcess();
}

}  // namespace
}  // namespace game::test
