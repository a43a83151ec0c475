// The game's data directory and assets in states a player's device can be in: read-only, full,
// or without the asset files. None of them may crash the game or cost stored progress.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "game/GameTestSupport.h"
#include "kit/CGameEvents.h"
#include "support/ChildProcess.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// Runs `body` in a child process and returns its exit status (or 128 + the signal that ended
// it), so that what it does to limits and privileges stays out of the test program.
int inChild(const std::function<int()>& body) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) _exit(body());
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A game in the writable directory args[0] that picks up a coin and is killed.
WINGFIRE_CHILD(CoinThenKill) {
    if (args.size() != 1) return 2;
    startChildLikeATest(args[0]);
    GameData::shareGameData()->addMoney(1);
    std::raise(SIGKILL);
    return 3;
}

class BadInputTest : public GameTest {
protected:
    // A player's progress on disk: a second plane bought, some money and levels.
    void storeProgress() {
        GameData* data = GameData::shareGameData();
        data->setMoney(4321);
        data->setMapMaxLevel(5);
        data->addHero(Config::sharedConfig()->getPlaneType().at(2));
        restartProcess();
    }
};

// How the last run ended, which decides where its last writes are: in the main file after a
// clean exit, only in the log (with its index file beside it) after a kill.
enum class LastRun { CleanExit, Killed };

class ReadOnlyDirectoryTest : public BadInputTest, public ::testing::WithParamInterface<LastRun> {};

TEST_P(ReadOnlyDirectoryTest, KeepsTheProgressAndPlaysOnInMemory) {
    storeProgress();
    if (GetParam() == LastRun::Killed) {
        ASSERT_EQ(child::run("CoinThenKill", {writablePath("")}), 128 + SIGKILL);
        ASSERT_TRUE(fs::exists(writablePath("UserDefault.sqlite-wal")));
    }
    const int money = GetParam() == LastRun::Killed ? 4322 : 4321;
    const std::string dir = writablePath("");
    const std::string saveBefore = readFile(writablePath("myplane.json"));
    // Root may write anywhere; the child gives that up, as a game never has it.
    const passwd* nobody = getpwnam("nobody");
    const bool dropPrivileges = geteuid() == 0;
    if (dropPrivileges && nobody == nullptr) GTEST_SKIP() << "no unprivileged user to run as";
    for (const auto& entry : fs::directory_iterator(dir))
        fs::permissions(entry.path(), fs::perms(0444));
    fs::permissions(dir, fs::perms(0555));
    fs::permissions(fs::path(dir).parent_path(), fs::perms(0755));

    const int status = inChild([&] {
        if (dropPrivileges && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
            return 10;
        GameData* data = GameData::shareGameData();
        if (data->m_iMoney != money || data->m_iMaxLevel != 5) return 11;
        if (data->getHeros().size() != 2) return 12;
        // Play goes on; the balances hold for this run. A plane cannot be saved, so it is not
        // owned (and a purchase charges nothing for it).
        data->addMoney(9);
        data->addHero(Config::sharedConfig()->getPlaneType().at(3));
        if (data->m_iMoney != money + 9 || data->getHeros().size() != 2) return 13;
        // Other readers of the store (the start menu's reward clock) see the change too.
        engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
        if (!store.isInMemory() || store.getIntegerForKey("money") != money + 9) return 14;
        return 0;
    });
    fs::permissions(dir, fs::perms(0755));
    for (const auto& entry : fs::directory_iterator(dir))
        fs::permissions(entry.path(), fs::perms(0644));
    EXPECT_EQ(status, 0)
        << "10: cannot drop privileges, 11: stored values not read, 12: planes not "
           "read, 13: changes not kept in memory, 14: the store does not keep them";

    // Nothing was written, and once the directory can be written again all is still there.
    EXPECT_EQ(readFile(writablePath("myplane.json")), saveBefore);
    GameData* data = GameData::shareGameData();
    EXPECT_EQ(data->m_iMoney, money);
    EXPECT_EQ(data->m_iMaxLevel, 5);
    EXPECT_EQ(data->getHeros().size(), 2u);
    EXPECT_FALSE(engine::KeyValueStore::getInstance().isInMemory());
}

INSTANTIATE_TEST_SUITE_P(LastRuns, ReadOnlyDirectoryTest,
                         ::testing::Values(LastRun::CleanExit, LastRun::Killed),
                         [](const ::testing::TestParamInfo<LastRun>& param) {
                             return std::string(param.param == LastRun::CleanExit
                                                    ? "AfterACleanExit"
                                                    : "AfterAKill");
                         });

TEST_F(BadInputTest, FullDiskLosesOnlyTheWritesThatFoundNoRoom) {
    storeProgress();
    const int status = inChild([] {
        GameData* data = GameData::shareGameData();
        // With the signal ignored, a write past the limit fails with EFBIG as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{0, RLIM_INFINITY};
        getrlimit(RLIMIT_FSIZE, &limit);
        rlimit full = limit;
        full.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &full);
        for (int coin = 0; coin < 300; ++coin) data->addMoney(1);
        // The coins stay in memory until there is room; a plane that found none is not owned.
        data->addHero(Config::sharedConfig()->getPlaneType().at(3));
        if (data->m_iMoney != 4621 || data->getHeros().size() != 2) return 11;
        // Room again: the next writes are kept.
        setrlimit(RLIMIT_FSIZE, &limit);
        data->addMoney(1);
        data->setMapMaxLevel(6);
        return 0;
    });
    EXPECT_EQ(status, 0);
    GameData* data = GameData::shareGameData();
    EXPECT_EQ(data->m_iMoney, 4622);
    EXPECT_EQ(data->m_iMaxLevel, 6);
    EXPECT_EQ(data->getHeros().size(), 2u);
    EXPECT_FALSE(engine::KeyValueStore::getInstance().isInMemory());
}

// A real file system of 64 KB, private to a child process (it needs the right to mount; without
// it the injected full disk of StoreDurabilityTest shows the same). The store's log filled it
// by itself and every later write was lost: a won battle's coins gone after a restart.
TEST_F(BadInputTest, ABattleOnA64KilobyteFileSystemKeepsEveryCoin) {
    TempDir mountPoint;
    const int status = inChild([&] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mountPoint.path().c_str(), "tmpfs", 0, "size=64k") != 0)
            return 77;
        engine::FileUtils::getInstance().setWritablePath(mountPoint.path());
        restartProcess();
        auto battle = [] {
            GameData* player = GameData::shareGameData();
            for (int coin = 0; coin < 62; ++coin) {
                player->addMoney(1);
                if (coin % 16 == 0) player->addCoin(1);
            }
            PlaneType upgrade = player->getHeros().front();
            upgrade.index1 += 1;
            player->buyUpgrade(upgrade, 300);
            player->setMapMaxLevel(player->m_iMaxLevel + 1);
        };
        GameData::shareGameData()->setMoney(1000);
        battle();
        restartProcess();
        GameData* data = GameData::shareGameData();
        if (data->m_iMoney != 762 || data->m_iCoin != 204 || data->m_iMaxLevel != 2) return 11;
        if (data->getHeros().front().index1 != 1) return 12;

        // Nothing left at all while a second battle is played; the room comes back before exit.
        const std::string filler = mountPoint / "filler";
        {
            std::FILE* file = std::fopen(filler.c_str(), "wb");
            if (file == nullptr) return 13;
            const std::string block(4096, 'x');
            while (std::fwrite(block.data(), 1, block.size(), file) == block.size() &&
                   std::fflush(file) == 0) {
            }
            std::fclose(file);
        }
        battle();
        std::remove(filler.c_str());
        restartProcess();
        data = GameData::shareGameData();
        // The upgrade of the second battle found no room: not saved, so not paid.
        if (data->m_iMoney != 824 || data->m_iCoin != 208 || data->m_iMaxLevel != 3) return 14;
        if (data->getHeros().front().index1 != 1) return 15;
        restartProcess();
        return 0;
    });
    if (status == 77) GTEST_SKIP() << "no right to mount a file system here";
    EXPECT_EQ(status, 0)
        << "11: the first battle's values were lost, 12: its upgrade, 13: cannot fill the disk, "
           "14: the second battle's values were lost, 15: an upgrade without room was saved";
}

TEST_F(BadInputTest, MissingAssetsLeaveEveryScreenEmptyButRunning) {
    TempDir empty;
    launch({640, 960});
    engine::FileUtils::getInstance().setResourceRoot(empty.path());
    engine::FileUtils::getInstance().purgeCachedEntries();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    for (int scene : {1, 3, 4, 2, 5}) {
        SCOPED_TRACE(scene);
        CGameEvents::startFlipInterface(scene);
        platform().advance(1.0);
        // A finger over the screen: buttons without pictures, and in the battle the plane.
        for (float y = 100; y < 960; y += 200) platform().tap({320, y});
        platform().touchBegan({320, 200});
        for (int i = 0; i < 60; ++i) {
            platform().touchMoved({320 + static_cast<float>(i), 200 + static_cast<float>(i)});
            platform().step();
        }
        platform().touchEnded({380, 260});
        platform().advance(2.0);
        ASSERT_NE(engine::Director::getInstance().getRunningScene(), nullptr);
    }
}

}  // namespace
}  // namespace game::test
