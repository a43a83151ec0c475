// What stands at the save file's name need not be a file the game wrote: a FIFO, a device, a
// link out of the data directory, a file of gigabytes, a private file. None of them may hang,
// end or mislead the game, and the player's bytes are kept with their permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "game/data/DataTestSupport.h"

namespace game::test {
namespace {

class SaveFileKindsTest : public DataTest {
protected:
    [[nodiscard]] std::string saveFile() const { return writablePath("myplane.json"); }
    static PlaneType tableRow(int type) { return Config::sharedConfig()->getPlaneType().at(type); }
};

// Runs the game's loading and a purchase in a child, which an alarm ends should it hang (as
// on a FIFO's open); its exit status says what went wrong.
int loadAndBuyInChild() {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::alarm(20);
        GameData* data = GameData::shareGameData();
        const std::vector<PlaneType> list = data->getHeros();
        if (list.size() != 1 || list[0].type != 1) _exit(11);
        // Nothing may be written where the save file stands: purchases fail and charge nothing.
        if (data->buyHero(Config::sharedConfig()->getPlaneType().at(2), 100) ||
            data->m_iMoney != 2000)
            _exit(12);
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(SaveFileKindsTest, WhatIsNoSaveOfTheGameIsLeftAsItIsAndNeverWaitedOn) {
    TempDir elsewhere;
    const std::string secret = elsewhere / "secret";
    writeFile(secret, R"([{"index":0,"type":1},{"index":1,"type":5}])");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a link to /dev/zero",
         [](const std::string& at) { ASSERT_EQ(::symlink("/dev/zero", at.c_str()), 0); }},
        {"a link to a private file out of the data directory",
         [&secret](const std::string& at) { ASSERT_EQ(::symlink(secret.c_str(), at.c_str()), 0); }},
        {"a relative link climbing out of it",
         [&secret](const std::string& at) {
             const std::filesystem::path dir = std::filesystem::path(at).parent_path();
             std::filesystem::create_symlink(std::filesystem::relative(secret, dir), at);
         }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(saveFile());
        c.plant(saveFile());
        const auto before = std::filesystem::symlink_status(saveFile()).type();
        EXPECT_EQ(loadAndBuyInChild(), 0)
            << c.name
            << " (11: not the starting plane, 12: a purchase through it, 142: ended by the alarm)";
        EXPECT_EQ(std::filesystem::symlink_status(saveFile()).type(), before) << c.name;
        EXPECT_EQ(readFile(secret), R"([{"index":0,"type":1},{"index":1,"type":5}])") << c.name;
        for (const auto& entry : std::filesystem::directory_iterator(writablePath(""))) {
            EXPECT_EQ(entry.path().filename().string().find("myplane.json."), std::string::npos)
                << c.name << ": " << entry.path();
        }
        restartProcess();
    }
}

// A damaged save is kept aside before it is replaced, with the original's permissions; one too
// large to parse is not read whole (a file of gigabytes took all memory) but kept aside all the
// same, byte for byte.
TEST_F(SaveFileKindsTest, ACopyKeptAsideKeepsTheOriginalsModeAndAllItsBytes) {
    struct Case {
        const char* name;
        std::string text;
        mode_t mode;
    };
    const Case cases[] = {
        {"garbage, private", "garbage", 0600},
        {"garbage, group-readable", "garbage", 0640},
        {"a list larger than any save, private",
         R"([{"index":0,"type":1}])" + std::string(5 * 1024 * 1024, ' '), 0600},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(saveFile());
        std::filesystem::remove(saveFile() + ".corrupt-1");
        writeFile(saveFile(), c.text);
        ASSERT_EQ(::chmod(saveFile().c_str(), c.mode), 0);
        GameData* data = GameData::shareGameData();
        EXPECT_TRUE(data->getHeros().empty()) << c.name;
        EXPECT_TRUE(data->addHero(tableRow(1))) << c.name;
        EXPECT_EQ(readFile(saveFile() + ".corrupt-1"), c.text) << c.name;
        struct stat status {};
        ASSERT_EQ(::stat((saveFile() + ".corrupt-1").c_str(), &status), 0) << c.name;
        EXPECT_EQ(status.st_mode & 07777, c.mode) << c.name;
        ASSERT_EQ(data->getHeros().size(), 1u) << c.name;
        restartProcess();
        EXPECT_EQ(GameData::shareGameData()->getHeros().size(), 1u) << c.name;
        restartProcess();
    }
}

}  // namespace
}  // namespace game::test
