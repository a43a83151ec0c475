#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "game/GameTestSupport.h"
#include "data/JsonFields.h"

namespace game::test {
namespace {

const std::string kDefaultLine =
    R"([{"exlevel":0,"index":0,"index0":0,"index1":0,"index2":0,"index3":0,"index4":0,"index5":0,)"
    R"("level":1,"pos":1,"type":1,"xp":0}])"
    "\n";
const std::string kStartingPlaneSaved =
    R"([{"index":0,"index0":0,"index1":0,"index2":0,"index3":0,"index4":0,"index5":0,"level":1,"pos":1,"type":1}])"
    "\n";

class OwnedPlanesTest : public GameTest {
protected:
    [[nodiscard]] std::string saveFile() const { return writablePath("myplane.json"); }
    void writeSave(const std::string& text) const { writeFile(saveFile(), text); }
    [[nodiscard]] std::string savedText() const { return readFile(saveFile()); }
    static std::vector<PlaneType> heros() { return GameData::shareGameData()->getHeros(); }
    static PlaneType tableRow(int type) { return Config::sharedConfig()->getPlaneType().at(type); }
    [[nodiscard]] std::vector<std::string> filesInWritableDir() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(writablePath(""))) {
            std::string name = entry.path().filename().string();
            if (name.rfind("UserDefault.sqlite", 0) != 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(OwnedPlanesTest, FirstStartWritesTheDefaultLineAndOwnsPlaneOne) {
    std::vector<PlaneType> list = heros();
    EXPECT_EQ(savedText(), kDefaultLine);
    EXPECT_EQ(GameData::defaultSaveText(), kDefaultLine);
    ASSERT_EQ(list.size(), 1u);
    const PlaneType& p = list[0];
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.index, 0);
    EXPECT_EQ(p.pos, 1);
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.exlevel, 0);
    EXPECT_EQ(p.hp, 1000);
    EXPECT_EQ(p.ap, 10);
    EXPECT_EQ(p.picture, "plane1-1.png");
    EXPECT_EQ(p.name, "发现号");
    EXPECT_EQ(p.bullettype, 1);
    EXPECT_EQ(p.bulletnum, 3);
    EXPECT_FLOAT_EQ(p.shootspace, 0.2f);
    EXPECT_EQ(p.price, 0);
    // Only the named table fields are copied into an owned record.
    EXPECT_EQ(p.wingbullettype, 0);
    EXPECT_EQ(p.leftwingshoot, 0);
}

TEST_F(OwnedPlanesTest, UpgradeLevelsRaiseHitPointsAndAttackOnLoading) {
    struct Case {
        int type, index0, index1, hp, ap;
    };
    const std::vector<Case> cases = {
        {3, 3, 2, 1950, 18},  {1, 0, 0, 1000, 10},  {6, 10, 10, 5000, 40}, {2, 7, 9, 2040, 22},
        {4, 1, 3, 1980, 23},  {5, -10, -20, 0, -20}, {1, 2000000000, 0, INT_MAX, 10},
        {6, 0, -2000000000, 2500, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.index0);
        restartProcess();
        writeSave(R"([{"index":4,"index0":)" + std::to_string(c.index0) + R"(,"index1":)" + std::to_string(c.index1) +
                  R"(,"index2":1,"index3":2,"index4":3,"index5":4,"level":0,"pos":0,"type":)" +
                  std::to_string(c.type) + "}]\n");
        std::vector<PlaneType> list = heros();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].hp, c.hp);
        EXPECT_EQ(list[0].ap, c.ap);
        // Stored values are taken as they are, the index included.
        EXPECT_EQ(list[0].index, 4);
        EXPECT_EQ((std::vector<int>{list[0].index2, list[0].index3, list[0].index4, list[0].index5}),
                  (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(list[0].price, tableRow(c.type).price);
    }
}

TEST_F(OwnedPlanesTest, TheFirstSaveDropsExlevelAndXp) {
    ASSERT_EQ(heros().size(), 1u);
    ASSERT_EQ(savedText(), kDefaultLine);
    GameData::shareGameData()->saveHero();
    EXPECT_EQ(savedText(), kStartingPlaneSaved);
}

TEST_F(OwnedPlanesTest, AddHeroNumbersThePlaneAndSavesTheWholeList) {
    PlaneType bought = tableRow(2);
    bought.index = 9;
    EXPECT_EQ(GameData::shareGameData()->addHero(bought), 1);
    std::vector<PlaneType> list = heros();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].index, 1);
    EXPECT_EQ(list[1].type, 2);
    EXPECT_EQ(savedText(),
              R"([{"index":0,"index0":0,"index1":0,"index2":0,"index3":0,"index4":0,"index5":0,"level":1,"pos":1,"type":1},)"
              R"({"index":1,"index0":0,"index1":0,"index2":0,"index3":0,"index4":0,"index5":0,"level":0,"pos":0,"type":2}])"
              "\n");

    restartProcess();
    list = heros();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].hp, 1200);
    EXPECT_EQ(list[1].index, 1);
}

TEST_F(OwnedPlanesTest, SetHeroCopiesUpgradeLevelsButRaisesHitPointsOnlyAtTheNextStart) {
    PlaneType upgrade = tableRow(1);
    upgrade.index0 = 2;
    upgrade.index1 = 5;
    upgrade.index5 = 10;
    upgrade.hp = 1;
    upgrade.pos = 7;
    GameData::shareGameData()->setHero(upgrade);
    std::vector<PlaneType> list = heros();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].index0, 2);
    EXPECT_EQ(list[0].index1, 5);
    EXPECT_EQ(list[0].index5, 10);
    EXPECT_EQ(list[0].hp, 1000);
    EXPECT_EQ(list[0].pos, 1);

    restartProcess();
    list = heros();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].hp, 1200);
    EXPECT_EQ(list[0].ap, 15);
}

TEST_F(OwnedPlanesTest, SetHeroOfATypeNotOwnedChangesNothingButRewritesTheFile) {
    // Equivalent JSON in another layout shows whether the file was written again.
    writeSave("[ {\"type\": 1, \"index\": 0, \"pos\": 1, \"level\": 1} ]");
    std::vector<PlaneType> before = heros();
    PlaneType other = tableRow(5);
    other.index0 = 3;
    GameData::shareGameData()->setHero(other);
    EXPECT_EQ(heros(), before);
    EXPECT_EQ(savedText(), kStartingPlaneSaved);
}

TEST_F(OwnedPlanesTest, PlanesOfUnknownTypesAreDroppedOnLoadingAndFromTheNextSave) {
    writeSave(R"([{"type":9,"index":0},{"type":2,"index":1},{"type":0,"index":2}])");
    std::vector<PlaneType> list = heros();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].type, 2);
    EXPECT_EQ(list[0].index, 1);
    GameData::shareGameData()->saveHero();
    EXPECT_EQ(savedText(),
              R"([{"index":1,"index0":0,"index1":0,"index2":0,"index3":0,"index4":0,"index5":0,"level":0,"pos":0,"type":2}])"
              "\n");
}

TEST_F(OwnedPlanesTest, AnEmptyListIsSavedAsNullAndReadsBackEmpty) {
    writeSave("null\n");
    EXPECT_TRUE(heros().empty());
    GameData::shareGameData()->saveHero();
    EXPECT_EQ(savedText(), "null\n");
    restartProcess();
    EXPECT_TRUE(heros().empty());
}

struct BadSaveCase {
    const char* what;
    std::string text;
    std::vector<int> types;  // of the list loaded
    bool readable;           // whether the text is a list at all
};

TEST_F(OwnedPlanesTest, BadSaveFilesNeverCrashAndNeverLoseWhatCouldBeRead) {
    std::string bigList = "[";
    for (int i = 0; i < 5000; ++i) bigList += std::string(i ? "," : "") + R"({"type":)" + std::to_string(i % 6 + 1) + "}";
    bigList += "]";
    std::vector<int> bigTypes;
    for (int i = 0; i < 5000; ++i) bigTypes.push_back(i % 6 + 1);

    const std::vector<BadSaveCase> cases = {
        {"not JSON", "my planes", {}, false},
        {"truncated", R"([{"index":0,"index0":3,"type":1},{"index":1,"ty)", {}, false},
        {"root is an object", R"({"type":3,"index":0})", {}, false},
        {"root is a number", "7", {}, false},
        {"nested too deep", std::string(50000, '['), {}, false},
        {"elements that are not objects", R"([3,"plane",null,[1],{"type":4}])", {4}, true},
        {"strings where numbers belong", R"([{"type":"2"},{"type":3,"index0":"ten"}])", {3}, true},
        {"huge numbers", R"([{"type":1,"index0":1e30,"index":99999999999999}])", {1}, true},
        {"very large", bigList, bigTypes, true},
    };
    for (const BadSaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        restartProcess();
        std::filesystem::remove_all(writablePath(""));
        writeSave(c.text);

        std::vector<int> types;
        for (const PlaneType& p : heros()) types.push_back(p.type);
        EXPECT_EQ(types, c.types);
        // Loading never touches the file.
        EXPECT_EQ(savedText(), c.text);

        // The next save replaces the file; text that was no list is kept aside first.
        GameData::shareGameData()->setHero(tableRow(1));
        Json::Value saved;
        EXPECT_TRUE(JsonFields::parse(savedText(), saved));
        if (c.readable) {
            EXPECT_TRUE(saved.isArray());
            EXPECT_FALSE(std::filesystem::exists(saveFile() + ".corrupt-1"));
        } else {
            EXPECT_TRUE(saved.isNull());
            EXPECT_EQ(readFile(saveFile() + ".corrupt-1"), c.text);
        }
    }
}

TEST_F(OwnedPlanesTest, MissingOrEmptySaveFileGivesTheDefault) {
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(text == nullptr ? "missing" : "empty");
        restartProcess();
        std::filesystem::remove(saveFile());
        if (text != nullptr) writeSave(text);
        std::vector<PlaneType> list = heros();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].type, 1);
        EXPECT_EQ(savedText(), kDefaultLine);
    }
}

TEST_F(OwnedPlanesTest, UnreadableSavesAreKeptUnderFreshNames) {
    writeFile(saveFile() + ".corrupt-1", "an older one");
    writeSave("garbage");
    EXPECT_TRUE(heros().empty());
    GameData::shareGameData()->saveHero();
    EXPECT_EQ(readFile(saveFile() + ".corrupt-1"), "an older one");
    EXPECT_EQ(readFile(saveFile() + ".corrupt-2"), "garbage");
    EXPECT_EQ(savedText(), "null\n");
    // Only the first save after loading keeps a copy.
    GameData::shareGameData()->addHero(tableRow(3));
    EXPECT_FALSE(std::filesystem::exists(saveFile() + ".corrupt-3"));
}

TEST_F(OwnedPlanesTest, AnUnwritableDirectoryKeepsTheDefaultPlaneInMemory) {
    TempDir dir;
    writeFile(dir / "file", "x");
    // A writable directory below a plain file can never be created.
    engine::FileUtils::getInstance().setWritablePath(dir / "file/sub");
    std::vector<PlaneType> list = heros();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].type, 1);
    EXPECT_EQ(GameData::shareGameData()->addHero(tableRow(2)), 1);
    EXPECT_EQ(heros().size(), 2u);
}

// Lowers the largest file this process may write, so that writing more fails part-way as on a
// full disk; restores the limit when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

TEST_F(OwnedPlanesTest, AFailedWriteLeavesTheOldFileAndKeepsTheChangeInMemory) {
    GameData::shareGameData()->addHero(tableRow(2));
    const std::string before = savedText();
    ASSERT_GT(before.size(), 64u);

    // With the signal ignored, a write past the limit fails with EFBIG instead of killing us.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    {
        FileSizeLimit limit(64);
        GameData::shareGameData()->addHero(tableRow(3));
    }
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(savedText(), before);
    EXPECT_EQ(heros().size(), 3u);
    EXPECT_EQ(filesInWritableDir(), std::vector<std::string>{"myplane.json"});
    restartProcess();
    EXPECT_EQ(heros().size(), 2u);
}

TEST_F(OwnedPlanesTest, AProcessKilledDuringTheWriteLeavesTheOldFileReadable) {
    GameData::shareGameData()->addHero(tableRow(2));
    const std::string before = savedText();

    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The default action of the signal ends the process in the middle of the write.
        std::signal(SIGXFSZ, SIG_DFL);
        FileSizeLimit limit(64);
        for (int type : {3, 4, 5, 6}) GameData::shareGameData()->addHero(tableRow(type));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    EXPECT_EQ(savedText(), before);
    restartProcess();
    std::vector<PlaneType> list = heros();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].type, 2);
}

}  // namespace
}  // namespace game::test
