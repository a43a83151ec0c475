// When the key-value store pays for syncing, and what survives a power cut, a full disk or a
// lock. A write outside a frame syncs the log; a frame's writes share one commit and one sync at
// its end; copying the log into the main file (a checkpoint, two more syncs) comes once per
// kCheckpointFrames frames, at sync() and at close().
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/app/Director.h"
#include "engine/platform/FaultyDisk.h"
#include "engine/scene/Node.h"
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

// Runs one frame of the Director whose scheduled update calls `during`.
void runFrame(const std::function<void()>& during) {
    engine::RefPtr<engine::Node> ticker(engine::Node::create());
    engine::Scheduler& scheduler = engine::Director::getInstance().getScheduler();
    scheduler.scheduleUpdate([&during](float) { during(); }, ticker.get());
    engine::Director::getInstance().mainLoop(1.0f / 60);
    scheduler.unscheduleUpdate(ticker.get());
}

// A coin shower: however many pick-ups a frame holds, they cost one commit and one sync (made
// on the store's thread while the next frame is awaited), and a frame without any costs none.
TEST_F(StoreDurabilityTest, AFramePaysAtMostOneSyncForAllItsPickUps) {
    engine::test::FaultyDisk disk;
    restartProcess();
    GameData* data = GameData::shareGameData();
    data->addMoney(1);  // The log and its header exist from here on.
    for (int coins : {0, 1, 5, 20, 0, 20}) {
        SCOPED_TRACE(coins);
        const int before = disk.syncs();
        const int money = data->m_iMoney;
        runFrame([&] {
            for (int coin = 0; coin < coins; ++coin) data->addMoney(2);
        });
        store().waitForLogSync();
        EXPECT_LE(disk.syncs() - before, coins == 0 ? 0 : 1);
        EXPECT_EQ(valueAfterPowerCut(disk, "money"), std::to_string(money + 2 * coins));
    }
    restartProcess();
}

// A power cut keeps every frame before the last one; the last one's pick-ups are on disk once
// the sync behind it returns, and at the latest when the next frame begins.
TEST_F(StoreDurabilityTest, APowerCutKeepsEveryFrameButTheOneUnderWay) {
    engine::test::FaultyDisk disk;
    restartProcess();
    GameData* data = GameData::shareGameData();
    data->setMoney(100);
    int endOfLastFrame = data->m_iMoney;
    // Across a checkpoint as well.
    for (int frame = 0; frame < engine::KeyValueStore::kCheckpointFrames + 20; ++frame) {
        const bool check =
            frame % 16 == 0 || frame >= engine::KeyValueStore::kCheckpointFrames - 16;
        runFrame([&] {
            for (int coin = 0; coin < 1 + frame % 3; ++coin) data->addMoney(1);
            if (!check) return;
            EXPECT_EQ(valueAfterPowerCut(disk, "money"), std::to_string(endOfLastFrame))
                << "mid-frame " << frame;
        });
        if (frame % 40 == 39) runFrame([] {});  // A frame without pick-ups now and then.
        endOfLastFrame = data->m_iMoney;
        if (check) {
            const std::string now = valueAfterPowerCut(disk, "money");
            store().waitForLogSync();
            ASSERT_EQ(valueAfterPowerCut(disk, "money"), std::to_string(data->m_iMoney))
                << "frame " << frame << ", the value before its sync returned " << now;
        }
    }
    restartProcess();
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

// A full disk from the start: the store cannot even be created. The values are kept, the file
// is tried again at every write, and once there is room everything written goes in; when room
// never comes, the exit says how many values are lost.
TEST_F(StoreDurabilityTest, AStoreThatFindsNoRoomAtStartUpWritesEverythingOnceThereIsRoom) {
    engine::test::FaultyDisk disk;
    restartProcess();
    disk.setFull(true);
    testing::internal::CaptureStderr();
    GameData* data = GameData::shareGameData();
    EXPECT_EQ(data->m_iMoney, 2000);
    for (int coin = 0; coin < 43; ++coin) data->addMoney(2);
    runFrame([&] { data->addCoin(1); });
    EXPECT_FALSE(engine::KeyValueStore::getInstance().isInMemory());
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("money"), 2086);
    disk.setFull(false);
    runFrame([&] { data->setMapMaxLevel(2); });
    store().waitForLogSync();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no room"), std::string::npos) << said;
    EXPECT_NE(said.find("whole again"), std::string::npos) << said;
    EXPECT_EQ(valueAfterPowerCut(disk, "money"), "2086");
    restartProcess();
    data = GameData::shareGameData();
    EXPECT_EQ(data->m_iMoney, 2086);
    EXPECT_EQ(data->m_iCoin, 201);
    EXPECT_EQ(data->m_iMaxLevel, 2);

    // No room from start to end of a run: nothing written, and the loss said.
    GameData::purge();
    engine::KeyValueStore::getInstance().close();
    std::filesystem::remove(engine::KeyValueStore::getInstance().databasePath());
    disk.setFull(true);
    testing::internal::CaptureStderr();
    GameData::shareGameData()->addMoney(5);
    GameData::shareGameData()->addCoin(5);
    restartProcess();
    const std::string lost = testing::internal::GetCapturedStderr();
    EXPECT_NE(lost.find("2 values could not be written"), std::string::npos) << lost;
    disk.setFull(false);
}

// Another process holds the store's write lock (a backup, a tool reading it) for a moment.
class LockedStoreTest : public StoreDurabilityTest {
protected:
    void SetUp() override {
        StoreDurabilityTest::SetUp();
        GameData::shareGameData()->setMoney(5000);
        ASSERT_EQ(sqlite3_open(store().databasePath().c_str(), &m_holder), SQLITE_OK);
    }
    void TearDown() override {
        release();
        sqlite3_close(m_holder);
        StoreDurabilityTest::TearDown();
    }
    void hold() {
        ASSERT_EQ(sqlite3_exec(m_holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void release() {
        if (sqlite3_get_autocommit(m_holder) == 0)
            sqlite3_exec(m_holder, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    sqlite3* m_holder = nullptr;
};

// Coins picked up during the lock wait, and go to the file once it is free; a lock still held
// at exit is waited out (up to a bound), or the loss is said.
TEST_F(LockedStoreTest, WritesHeldBackByALockReachTheFileAtTheLatestAtExit) {
    GameData* data = GameData::shareGameData();
    hold();
    testing::internal::CaptureStderr();
    for (int coin = 0; coin < 10; ++coin) runFrame([&] { data->addMoney(2); });
    EXPECT_EQ(store().getIntegerForKey("money"), 5020);
    EXPECT_GT(store().unwrittenCount(), 0u);
    // The lock goes while the exit waits.
    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        release();
    });
    restartProcess();
    releaser.join();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(GameData::shareGameData()->m_iMoney, 5020);

    // A lock that outlasts the wait: the exit says what is lost.
    hold();
    testing::internal::CaptureStderr();
    GameData::shareGameData()->addMoney(2);
    restartProcess();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("1 values could not be written"), std::string::npos) << said;
    release();
    EXPECT_EQ(GameData::shareGameData()->m_iMoney, 5020);
}

// A purchase while the store cannot take its charge hands nothing over.
TEST_F(LockedStoreTest, APurchaseWhoseChargeCannotBeStoredIsNotMade) {
    GameData* data = GameData::shareGameData();
    const PlaneType plane = Config::sharedConfig()->getPlaneType().at(2);
    PlaneType upgraded = data->getHeros().at(0);
    upgraded.index0 = 3;
    hold();
    EXPECT_FALSE(data->buyHero(plane, 1000));
    EXPECT_FALSE(data->buyUpgrade(upgraded, 300));
    release();
    EXPECT_EQ(data->getHeros().size(), 1u);
    EXPECT_EQ(data->getHeros().at(0).index0, 0);
    EXPECT_EQ(data->m_iMoney, 5000);
    restartProcess();
    data = GameData::shareGameData();
    EXPECT_EQ(data->getHeros().size(), 1u);
    EXPECT_EQ(data->m_iMoney, 5000);

    // Free again: the purchase goes through and is paid for.
    EXPECT_TRUE(data->buyHero(plane, 1000));
    restartProcess();
    EXPECT_EQ(GameData::shareGameData()->getHeros().size(), 2u);
    EXPECT_EQ(GameData::shareGameData()->m_iMoney, 4000);
}

// Values beyond a key's range (a damaged or edited store) read as its nearest end, never by
// their low 32 bits.
TEST_F(StoreDurabilityTest, OutOfRangeValuesReadAsTheNearestEndOfTheirKeysRange) {
    struct Case {
        const char* key;
        const char* stored;
        int expected;
    };
    const Case cases[] = {
        {"money", "9223372036854775807", INT_MAX},
        {"money", "-9223372036854775808", INT_MIN},
        {"coin", "4294967296", INT_MAX},
        {"maplevel", "4294967297", 14},
        {"maplevel", "-1", 0},
        {"maplevel", "-4294967295", 0},
        {"smallplane", "2147483648", INT_MAX},
        {"money", "2147483647", INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
        restartProcess();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store().databasePath().c_str(), &db), SQLITE_OK);
        const std::string sql =
            "CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT "
            "NULL) STRICT, WITHOUT ROWID; INSERT OR REPLACE INTO entries VALUES('" +
            std::string(c.key) + "', " + c.stored + ");";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        GameData* data = GameData::shareGameData();
        const int read = std::string(c.key) == "money"      ? data->m_iMoney
                         : std::string(c.key) == "coin"     ? data->m_iCoin
                         : std::string(c.key) == "maplevel" ? data->m_iMaxLevel
                                                            : data->m_iSmallPlane;
        EXPECT_EQ(read, c.expected);
        // A listing (a dump, a recording's start) reads it the same way, as an int.
        if (std::string(c.key) != "maplevel") {
            for (const auto& [key, value] : store().entries()) {
                if (key == c.key) {
                    EXPECT_EQ(value, c.expected);
                }
            }
        }
    }
}

}  // namespace
}  // namespace game::test
