#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/JsonFields.h"
#include "game/data/DataTestSupport.h"
#include "support/ChildProcess.h"

namespace game::test {
namespace {

const std::string kDefaultLine =
    R"([{"exlevel":0,"index":0,"index0":0,"index1":0,"index2":0,"index3":0,"index4":0,"index5":0,)"
    R"("level":1,"pos":1,"type":1,"xp":0}])"
    "\n";
const std::string kStartingPlaneSaved =
    R"([{"index":0,"index0":0,"index1":0,"index2":0,"index3":0,"index4":0,"index5":0,"level":1,"pos":1,"type":1}])"
    "\n";

class OwnedPlanesTest : public DataTest {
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
    // Levels outside 0 to 10 are damage; they are read as the nearest of the two.
    const std::vector<Case> cases = {
        {3, 3, 2, 1950, 18},          {1, 0, 0, 1000, 10},
        {6, 10, 10, 5000, 40},        {2, 7, 9, 2040, 22},
        {4, 1, 3, 1980, 23},          {5, -10, -20, tableRow(5).hp, tableRow(5).ap},
        {1, 2000000000, 0, 2000, 10}, {6, 0, -2000000000, 2500, 20},
        {2, 11, INT_MAX, 2400, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.index0);
        restartProcess();
        writeSave(R"([{"index":4,"index0":)" + std::to_string(c.index0) + R"(,"index1":)" +
                  std::to_string(c.index1) +
                  R"(,"index2":1,"index3":2,"index4":3,"index5":4,"level":0,"pos":0,"type":)" +
                  std::to_string(c.type) + "}]\n");
        std::vector<PlaneType> list = heros();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].hp, c.hp);
        EXPECT_EQ(list[0].ap, c.ap);
        // Stored values are taken as they are, the index included.
        EXPECT_EQ(list[0].index, 4);
        EXPECT_EQ(
            (std::vector<int>{list[0].index2, list[0].index3, list[0].index4, list[0].index5}),
            (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(list[0].index0, std::clamp(c.index0, 0, 10));
        EXPECT_EQ(list[0].index1, std::clamp(c.index1, 0, 10));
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
    EXPECT_EQ(
        savedText(),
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

TEST_F(OwnedPlanesTest, PlanesOfUnknownTypesAreDroppedOnLoadingAndFromTheNextSaveButKeptAside) {
    const std::string text = R"([{"type":9,"index":0},{"type":2,"index":1},{"type":0,"index":2}])";
    writeSave(text);
    std::vector<PlaneType> list = heros();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].type, 2);
    EXPECT_EQ(list[0].index, 1);
    EXPECT_TRUE(GameData::shareGameData()->saveHero());
    EXPECT_EQ(
        savedText(),
        R"([{"index":1,"index0":0,"index1":0,"index2":0,"index3":0,"index4":0,"index5":0,"level":0,"pos":0,"type":2}])"
        "\n");
    EXPECT_EQ(readFile(saveFile() + ".corrupt-1"), text);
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
    bool keptAside;          // whether loading lost some of it, so that a copy must be kept
};

TEST_F(OwnedPlanesTest, BadSaveFilesNeverCrashAndNeverLoseWhatCouldBeRead) {
    // Normal play owns each type once; a list of thousands is damage (it took minutes to show).
    std::string bigList = "[";
    for (int i = 0; i < 20000; ++i)
        bigList += std::string(i ? "," : "") + R"({"type":)" + std::to_string(i % 6 + 1) + "}";
    bigList += "]";

    // 5 MB: a reader of such files takes gigabytes for tens of megabytes.
    std::string hugeList = "[" + std::string(5 * 1024 * 1024, ' ') + R"({"type":2}])";
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<BadSaveCase> cases = {
        {"not JSON", "my planes", {}, false, true},
        {"truncated", R"([{"index":0,"index0":3,"type":1},{"index":1,"ty)", {}, false, true},
        {"root is an object", R"({"type":3,"index":0})", {}, false, true},
        {"root is a number", "7", {}, false, true},
        {"nested too deep", std::string(50000, '['), {}, false, true},
        {"elements that are not objects", R"([3,"plane",null,[1],{"type":4}])", {4}, true, true},
        {"strings where numbers belong",
         R"([{"type":"2"},{"type":3,"index0":"ten"}])",
         {3},
         true,
         true},
        {"a type given as a string", R"([{"type":1},{"type":"3","index0":4}])", {1}, true, true},
        {"huge numbers", R"([{"type":1,"index0":1e30,"index":99999999999999}])", {1}, true, true},
        {"levels out of range",
         R"([{"type":1,"index1":-5},{"type":2,"index0":300000}])",
         {1, 2},
         true,
         true},
        {"one type twice",
         R"([{"type":2,"index0":3},{"type":1},{"type":2,"index0":9}])",
         {2, 1},
         true,
         true},
        {"very large", bigList, {1, 2, 3, 4, 5, 6}, true, true},
        {"larger than any save the game writes", hugeList, {}, false, true},
        {"byte-order mark", bom + R"([{"type":1},{"type":5,"index3":2}])", {1, 5}, true, false},
        {"only a byte-order mark", bom, {}, false, true},
        {"a clean list",
         R"([{"type":3,"index":0,"index0":10,"level":1,"pos":1,"exlevel":0,"xp":7}])",
         {3},
         true,
         false},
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

        // The next save replaces the file; text of which loading lost anything is kept aside
        // first, byte for byte.
        EXPECT_TRUE(GameData::shareGameData()->setHero(tableRow(1)));
        Json::Value saved;
        EXPECT_TRUE(JsonFields::parse(savedText(), saved));
        EXPECT_EQ(saved.isArray(), c.readable);
        EXPECT_EQ(saved.size(), c.types.size());
        if (c.keptAside) {
            EXPECT_EQ(readFile(saveFile() + ".corrupt-1"), c.text);
        } else {
            EXPECT_FALSE(std::filesystem::exists(saveFile() + ".corrupt-1"));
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

// A save the player's game may not read: written by a run as root with umask 077. Root reads
// anything, so as root the game runs in a child that gives that up; the directory is the
// player's, so replacing the file would succeed.
TEST_F(OwnedPlanesTest, AnUnreadableSaveIsNeverTakenForAMissingOne) {
    const std::string planes =
        R"([{"index":0,"index0":5,"type":1},{"index":1,"index1":7,"type":4},{"index":2,"type":6}])";
    writeSave(planes);
    ASSERT_EQ(::chmod(saveFile().c_str(), 0600), 0);
    const passwd* nobody = getpwnam("nobody");
    const bool asRoot = geteuid() == 0;
    if (asRoot && nobody == nullptr) GTEST_SKIP() << "no unprivileged user to run as";
    if (asRoot) {
        ASSERT_EQ(::chown(writablePath("").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    } else {
        ASSERT_EQ(::chmod(saveFile().c_str(), 0), 0);
    }

    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (asRoot && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) _exit(10);
        GameData* data = GameData::shareGameData();
        // The game plays on with the starting plane, in memory.
        const std::vector<PlaneType> list = data->getHeros();
        if (list.size() != 1 || list[0].type != 1) _exit(11);
        // Saves would replace the player's planes: they fail, and the caller learns it.
        if (data->addHero(tableRow(2)) != 0 || data->setHero(tableRow(1)) || data->saveHero())
            _exit(12);
        if (data->buyHero(tableRow(3), 100) || data->m_iMoney != 2000) _exit(13);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ::chmod(saveFile().c_str(), 0600);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: cannot drop privileges, 11: not the starting plane, "
                                         "12: a save reported success, 13: a purchase was charged";

    EXPECT_EQ(savedText(), planes);
    EXPECT_EQ(filesInWritableDir(), std::vector<std::string>{"myplane.json"});
    // Once it can be read again, everything is there.
    std::vector<int> types;
    for (const PlaneType& p : heros()) types.push_back(p.type);
    EXPECT_EQ(types, (std::vector<int>{1, 4, 6}));
}

// A kill during a save leaves its temporary file; the next start removes those of the game's
// own making and nothing else.
TEST_F(OwnedPlanesTest, StartUpSweepsTheTemporaryFilesOfCutSaves) {
    pid_t gone = fork();
    ASSERT_NE(gone, -1);
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    const std::string alive = std::to_string(getpid());
    TempDir elsewhere;
    writeFile(elsewhere / "precious", "keep");
    writeSave(kStartingPlaneSaved);
    const std::vector<std::string> stale = {"myplane.json.tmp-" + dead + "-0",
                                            "myplane.json.tmp-" + dead + "-417"};
    const std::vector<std::string> kept = {
        "myplane.json.tmp-" + alive + "-3",  // a save of a game that still runs
        "myplane.json.tmp-" + dead,          // not a name the game makes
        "myplane.json.tmp-" + dead + "-x",   //
        "myplane.json.tmp-notes",            //
        "other.json.tmp-" + dead + "-1",     // another file's
        "myplane.json.corrupt-1",            // a copy kept for the player
    };
    for (const std::string& name : stale) writeFile(writablePath(name), "[");
    for (const std::string& name : kept) writeFile(writablePath(name), "[");
    const std::string link = "myplane.json.tmp-" + dead + "-9";
    std::filesystem::create_symlink(elsewhere / "precious", writablePath(link));
    std::filesystem::create_directory(writablePath("myplane.json.tmp-" + dead + "-8"));

    ASSERT_EQ(heros().size(), 1u);
    std::vector<std::string> expected = kept;
    expected.push_back("myplane.json");
    expected.push_back(link);
    expected.push_back("myplane.json.tmp-" + dead + "-8");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesInWritableDir(), expected);
    EXPECT_EQ(readFile(elsewhere / "precious"), "keep");
}

TEST_F(OwnedPlanesTest, AnUnwritableDirectoryKeepsTheDefaultPlaneInMemory) {
    TempDir dir;
    writeFile(dir / "file", "x");
    // A writable directory below a plain file can never be created.
    engine::FileUtils::getInstance().setWritablePath(dir / "file/sub");
    std::vector<PlaneType> list = heros();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].type, 1);
    // Not saved, which the caller is told; the plane is not owned.
    EXPECT_EQ(GameData::shareGameData()->addHero(tableRow(2)), 0);
    EXPECT_EQ(heros().size(), 1u);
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

TEST_F(OwnedPlanesTest, AFailedWriteLeavesTheOldFileAndTheListAsTheyWere) {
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
    EXPECT_EQ(heros().size(), 2u);
    EXPECT_EQ(filesInWritableDir(), std::vector<std::string>{"myplane.json"});
    restartProcess();
    EXPECT_EQ(heros().size(), 2u);
}

// A save that fails (a directory where the file belongs: its rename fails) leaves the list as
// it was, so that the next good save cannot write a plane or a level nobody paid for.
TEST_F(OwnedPlanesTest, AChangeWhoseSaveFailsIsUndoneAndNeverReachesALaterSave) {
    GameData* data = GameData::shareGameData();
    data->addHero(tableRow(2));
    PlaneType raised = heros()[1];
    raised.index0 = 4;
    raised.index5 = 2;
    struct Case {
        const char* name;
        std::function<bool()> change;
    };
    const std::vector<Case> cases = {
        {"addHero", [&] { return data->addHero(tableRow(3)) == 1; }},
        {"setHero", [&] { return data->setHero(raised); }},
        {"buyHero", [&] { return data->buyHero(tableRow(4), 100); }},
        {"buyUpgrade", [&] { return data->buyUpgrade(raised, 100); }},
    };
    const std::vector<PlaneType> before = heros();
    std::filesystem::remove(saveFile());
    writeFile(saveFile() + "/blocker", "");
    for (const Case& c : cases) {
        EXPECT_FALSE(c.change()) << c.name;
        EXPECT_EQ(heros(), before) << c.name;
    }
    EXPECT_EQ(data->m_iMoney, 2000);

    // The next good save writes the list as it was, with its own change only.
    std::filesystem::remove_all(saveFile());
    PlaneType first = heros()[0];
    first.index1 = 1;
    ASSERT_TRUE(data->setHero(first));
    restartProcess();
    const std::vector<PlaneType> loaded = heros();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].index1, 1);
    EXPECT_EQ(loaded[1].type, 2);
    EXPECT_EQ(loaded[1].index0, 0);
    EXPECT_EQ(loaded[1].index5, 0);
}

// A game in the writable directory args[0] that buys planes until the file size limit ends it
// in the middle of a save: the signal's default action.
WINGFIRE_CHILD(KilledDuringASave) {
    if (args.size() != 1) return 2;
    startChildLikeATest(args[0]);
    std::signal(SIGXFSZ, SIG_DFL);
    FileSizeLimit limit(64);
    const std::map<int, PlaneType> table = Config::sharedConfig()->getPlaneType();
    for (int type : {3, 4, 5, 6}) GameData::shareGameData()->addHero(table.at(type));
    return 0;
}

TEST_F(OwnedPlanesTest, AProcessKilledDuringTheWriteLeavesTheOldFileReadable) {
    GameData::shareGameData()->addHero(tableRow(2));
    const std::string before = savedText();

    restartProcess();
    ASSERT_EQ(child::run("KilledDuringASave", {writablePath("")}), 128 + SIGXFSZ);

    EXPECT_EQ(savedText(), before);
    restartProcess();
    std::vector<PlaneType> list = heros();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].type, 2);
}

}  // namespace
}  // namespace game::test
