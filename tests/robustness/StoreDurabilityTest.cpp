// When the key-value store pays for syncing: writes and flushes only append to the log; a
// checkpoint (which syncs) comes once per kCheckpointFrames frames, at sync() and at close().
// The main file alone is what a power cut leaves in the worst case, when none of the log has
// reached the disk.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace game::test
