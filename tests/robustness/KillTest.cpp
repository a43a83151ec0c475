// The game killed (SIGKILL) at random moments while it writes its progress: the key-value store
// (a coin pick-up, addMoney with its flush) and the save file (setHero). After every kill both
// must read back as the state before or after the write that was cut, never as an empty,
// truncated or unreadable file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/JsonFields.h"
#include "game/GameTestSupport.h"
#include "menus/ShengJiLayer.h"
#include "support/ChildProcess.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// What the writer has begun and finished, in memory shared with the parent, so that the
// parent still knows it after the writer died. A "started" value ahead of its "done" value
// means the kill cut that write.
struct Progress {
    std::atomic<int> storeStarted;
    std::atomic<int> storeDone;
    std::atomic<int> saveStarted;
    std::atomic<int> saveDone;
    std::atomic<bool> ready;
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the counters are shared between processes");

enum class Writes { Store, Save, Both };

// A save counter kept in the six upgrade levels (0 to 10) of the first plane, one base-11
// digit each, so that every save changes the file.
constexpr int kDigits = 6;

PlaneType encode(int counter) {
    PlaneType plane = Config::sharedConfig()->getPlaneType().at(1);
    int* levels[kDigits] = {&plane.index0, &plane.index1, &plane.index2,
                            &plane.index3, &plane.index4, &plane.index5};
    for (int* level : levels) {
        *level = counter % 11;
        counter /= 11;
    }
    return plane;
}

int decode(int i0, int i1, int i2, int i3, int i4, int i5) {
    int counter = 0;
    for (int digit : {i5, i4, i3, i2, i1, i0}) counter = counter * 11 + digit;
    return counter;
}

int decode(const PlaneType& p) {
    return decode(p.index0, p.index1, p.index2, p.index3, p.index4, p.index5);
}

// The writer: the game's own calls in a loop until it is killed.
[[noreturn]] void runWriter(Progress& progress, Writes writes) {
    GameData* data = GameData::shareGameData();
    int money = data->m_iMoney;
    const std::vector<PlaneType> heros = data->getHeros();
    if (heros.empty()) _exit(3);
    int counter = decode(heros.front());
    progress.storeStarted = progress.storeDone = money;
    progress.saveStarted = progress.saveDone = counter;
    progress.ready = true;
    for (;;) {
        if (writes != Writes::Save) {
            progress.storeStarted = money + 1;
            data->addMoney(1);
            progress.storeDone = ++money;
        }
        if (writes != Writes::Store) {
            progress.saveStarted = counter + 1;
            data->setHero(encode(counter + 1));
            progress.saveDone = ++counter;
        }
    }
}

// The writer's process, started afresh: the writable directory, the shared progress file and
// which writes.
WINGFIRE_CHILD(KillWriter) {
    if (args.size() != 3) return 2;
    startChildLikeATest(args[0]);
    child::SharedMemory shared(args[1], sizeof(Progress), child::SharedMemory::Open::Existing);
    if (shared.get() == nullptr) return 2;
    runWriter(*static_cast<Progress*>(shared.get()), static_cast<Writes>(std::stoi(args[2])));
}

struct Figures {
    int kills = 0;
    int cutStoreWrites = 0;
    int cutSaves = 0;
    int cutStoreWritesKept = 0;
    int cutSavesKept = 0;
};

class KillTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_NE(m_shared.get(), nullptr);
        m_progress = new (m_shared.get()) Progress{};
    }

    // Starts a writer, kills it at a random moment after it has started, and waits for it.
    void killWriterAtRandom(Writes writes, std::mt19937& random) {
        m_progress->ready = false;
        // The writer must not share the store's open file with this process.
        restartProcess();
        const pid_t writer = child::spawn("KillWriter", {writablePath(""), m_shared.path(),
                                                         std::to_string(static_cast<int>(writes))});
        ASSERT_NE(writer, -1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_progress->ready && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        // A save costs a sync of the file and of the directory (about a millisecond here), a
        // store write some tens of microseconds; up to 4 ms covers several of both.
        std::uniform_int_distribution<int> delay(0, 4000);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(writer, SIGKILL);
        const int status = child::waitFor(writer);
        ASSERT_EQ(status, 128 + SIGKILL) << "the writer ended on its own";
        ASSERT_TRUE(m_progress->ready.load()) << "the writer never started";
    }

    // Checks both files as they were left, first as bytes and then through the game's loading.
    void checkStateAfterKill(Figures& figures) {
        const int storeStarted = m_progress->storeStarted;
        const int storeDone = m_progress->storeDone;
        const int saveStarted = m_progress->saveStarted;
        const int saveDone = m_progress->saveDone;
        ++figures.kills;

        engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
        const int money = store.getIntegerForKey("money", -1);
        ASSERT_FALSE(store.isInMemory()) << "the store could not be opened after a kill";
        EXPECT_GE(money, storeDone) << "a finished write was lost";
        EXPECT_LE(money, storeStarted) << "the store holds a value never written";
        if (storeStarted != storeDone) {
            ++figures.cutStoreWrites;
            if (money == storeDone) ++figures.cutStoreWritesKept;
        }

        const std::string text = readFile(writablePath("myplane.json"));
        ASSERT_FALSE(text.empty()) << "the save file is missing or empty";
        Json::Value root;
        ASSERT_TRUE(JsonFields::parse(text, root)) << "the save file is not JSON: " << text;
        ASSERT_TRUE(root.isArray() && root.size() == 2u) << "the save file lost planes: " << text;
        const Json::Value& first = root[0u];
        auto level = [&](const char* key) { return JsonFields::readInt(first, key); };
        const int counter = decode(level("index0"), level("index1"), level("index2"),
                                   level("index3"), level("index4"), level("index5"));
        EXPECT_GE(counter, saveDone) << "a finished save was lost";
        EXPECT_LE(counter, saveStarted) << "the save file holds a list never saved";
        EXPECT_EQ(JsonFields::readInt(root[1u], "type"), 2);
        if (saveStarted != saveDone) {
            ++figures.cutSaves;
            if (counter == saveDone) ++figures.cutSavesKept;
        }

        // What the game itself loads from them.
        GameData* data = GameData::shareGameData();
        EXPECT_EQ(data->m_iMoney, money);
        const std::vector<PlaneType> heros = data->getHeros();
        ASSERT_EQ(heros.size(), 2u);
        EXPECT_EQ(decode(heros.front()), counter);
    }

    [[nodiscard]] std::vector<std::string> filesSetAside() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(writablePath(""))) {
            const std::string name = entry.path().filename().string();
            if (name.find(".corrupt-") != std::string::npos) names.push_back(name);
        }
        return names;
    }

    [[nodiscard]] int leftoverTemporaryFiles() const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(writablePath(""))) {
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) ++count;
        }
        return count;
    }

    TempDir m_sharedDir;
    child::SharedMemory m_shared{m_sharedDir / "progress", sizeof(Progress),
                                 child::SharedMemory::Open::Create};
    Progress* m_progress = nullptr;
};

TEST_F(KillTest, EveryKillLeavesTheStoreAndTheSaveAsBeforeOrAfterTheCutWrite) {
    // The progress of a player who has bought a second plane.
    GameData* data = GameData::shareGameData();
    data->setMoney(1000);
    data->setHero(encode(0));
    data->addHero(Config::sharedConfig()->getPlaneType().at(2));

    // A fixed seed: the moments still vary with the machine's timing, but not the plan.
    std::mt19937 random(20240611);
    Figures figures;
    constexpr int kRounds = 80;
    for (int round = 0; round < kRounds; ++round) {
        for (Writes writes : {Writes::Store, Writes::Save, Writes::Both}) {
            SCOPED_TRACE("kill " + std::to_string(figures.kills + 1));
            killWriterAtRandom(writes, random);
            if (HasFatalFailure()) return;
            checkStateAfterKill(figures);
            if (HasFatalFailure() || HasFailure()) return;
        }
    }
    EXPECT_EQ(filesSetAside(), std::vector<std::string>{})
        << "a file was found unreadable and set aside";
    EXPECT_EQ(figures.kills, 3 * kRounds);
    // Most kills must land inside a write, or the test shows nothing.
    EXPECT_GT(figures.cutStoreWrites, 10);
    EXPECT_GT(figures.cutSaves, 10);

    const int leftovers = leftoverTemporaryFiles();
    std::printf(
        "kill test: %d kills, %d inside a store write (%d kept the value before it), %d inside a "
        "save "
        "(%d kept the list before it), 0 unreadable, %d temporary save files left behind\n",
        figures.kills, figures.cutStoreWrites, figures.cutStoreWritesKept, figures.cutSaves,
        figures.cutSavesKept, leftovers);
    RecordProperty("kills", figures.kills);
    RecordProperty("cut_store_writes", figures.cutStoreWrites);
    RecordProperty("cut_saves", figures.cutSaves);
    RecordProperty("leftover_temporary_files", leftovers);
}

// What a shopping writer has begun and finished, shared with the parent like Progress.
struct Shopping {
    std::atomic<int> coinsStarted;
    std::atomic<int> coinsDone;
    // The price of the purchase or upgrade under way, 0 between them.
    std::atomic<int> priceUnderWay;
    std::atomic<int> purchases;
};

constexpr int kStartingMoney = 1000000;

// The price of the next level from `level` of ability `row`, as the upgrade screen asks it.
int upgradePrice(int row, int level) { return ShengJiLayer::basePrice(row) * (level + 1); }

// A player who goes shopping in a loop until killed: buys each plane in turn, raises levels
// and picks up coins in between, through the operations the hangar and the upgrade screen use.
[[noreturn]] void runShopper(Shopping& shopping, unsigned seed) {
    GameData* data = GameData::shareGameData();
    std::mt19937 random(seed);
    shopping.coinsStarted = shopping.coinsDone = 0;
    shopping.priceUnderWay = 0;
    const std::map<int, PlaneType> table = Config::sharedConfig()->getPlaneType();
    int nextType = 2;
    for (int step = 0;; ++step) {
        shopping.coinsStarted = shopping.coinsStarted + 1;
        data->addMoney(1);
        shopping.coinsDone = shopping.coinsDone + 1;
        std::vector<PlaneType> heros = data->getHeros();
        if (step % 3 == 0 && nextType <= 6) {
            const PlaneType& row = table.at(nextType++);
            shopping.priceUnderWay = row.price;
            if (!data->buyHero(row, row.price)) _exit(4);
            shopping.priceUnderWay = 0;
            ++shopping.purchases;
            continue;
        }
        PlaneType plane =
            heros[std::uniform_int_distribution<std::size_t>(0, heros.size() - 1)(random)];
        const int row = std::uniform_int_distribution<int>(0, 5)(random);
        const int level = ShengJiLayer::levelOf(plane, row);
        if (level >= kMaxUpgradeLevel) continue;
        int* levels[kDigits] = {&plane.index0, &plane.index1, &plane.index2,
                                &plane.index3, &plane.index4, &plane.index5};
        *levels[row] = level + 1;
        shopping.priceUnderWay = upgradePrice(row, level);
        if (!data->buyUpgrade(plane, upgradePrice(row, level))) _exit(5);
        shopping.priceUnderWay = 0;
        ++shopping.purchases;
    }
}

// The shopper's process, started afresh: the writable directory, the shared file and the seed.
WINGFIRE_CHILD(KillShopper) {
    if (args.size() != 3) return 2;
    startChildLikeATest(args[0]);
    child::SharedMemory shared(args[1], sizeof(Shopping), child::SharedMemory::Open::Existing);
    if (shared.get() == nullptr) return 2;
    runShopper(*static_cast<Shopping*>(shared.get()), static_cast<unsigned>(std::stoul(args[2])));
}

// The money in the store plus what the planes and levels in the save file cost: purchases
// move value from the one to the other, coins add to it, and nothing may take from it.
struct Worth {
    int money = 0;
    long long goods = 0;
};

Worth worthOnDisk(const std::string& saveFile) {
    Worth worth;
    worth.money = engine::KeyValueStore::getInstance().getIntegerForKey("money", -1);
    Json::Value root;
    if (!JsonFields::parse(readFile(saveFile), root) || !root.isArray()) {
        worth.goods = -1;
        return worth;
    }
    const std::map<int, PlaneType> table = Config::sharedConfig()->getPlaneType();
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        const int type = JsonFields::readInt(root[i], "type");
        if (type != 1) worth.goods += table.at(type).price;
        for (int row = 0; row < kDigits; ++row) {
            const int level = JsonFields::readInt(root[i], ("index" + std::to_string(row)).c_str());
            for (int l = 0; l < level; ++l) worth.goods += upgradePrice(row, l);
        }
    }
    return worth;
}

class ShoppingKillTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_NE(m_shared.get(), nullptr);
        m_shopping = new (m_shared.get()) Shopping{};
    }

    // A new player: the starting plane and a fortune, on disk.
    void startOver() {
        restartProcess();
        std::filesystem::remove(writablePath("myplane.json"));
        GameData::shareGameData()->setMoney(kStartingMoney);
        restartProcess();
    }

    TempDir m_sharedDir;
    child::SharedMemory m_shared{m_sharedDir / "shopping", sizeof(Shopping),
                                 child::SharedMemory::Open::Create};
    Shopping* m_shopping = nullptr;
};

TEST_F(ShoppingKillTest, AKillNeverLeavesMoneyPaidForAPlaneOrLevelThatIsNotSaved) {
    std::mt19937 random(20261224);
    // At least this many kills, and on until enough of them cut a purchase (a loaded machine
    // may run the shopper slowly), but never more than the upper bound.
    constexpr int kKills = 240;
    constexpr int kCutPurchasesWanted = 40;
    constexpr int kMostKills = 1200;
    int kills = 0;
    int cutPurchases = 0;
    int savedNotYetPaid = 0;
    int purchases = 0;
    for (int round = 1;
         round <= kMostKills && (round <= kKills || cutPurchases < kCutPurchasesWanted); ++round) {
        ++kills;
        SCOPED_TRACE("kill " + std::to_string(round));
        startOver();
        m_shopping->purchases = 0;
        m_shopping->priceUnderWay = 0;
        const unsigned seed = random();
        const pid_t shopper =
            child::spawn("KillShopper", {writablePath(""), m_shared.path(), std::to_string(seed)});
        ASSERT_NE(shopper, -1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // From the first purchase under way on, so that the moments fall among purchases.
        while (m_shopping->priceUnderWay == 0 && m_shopping->purchases == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        // A purchase costs a save (about a millisecond here) and a store write; up to 6 ms
        // covers several, enough to reach the levels of the planes bought.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 6000)(random)));
        kill(shopper, SIGKILL);
        ASSERT_EQ(child::waitFor(shopper), 128 + SIGKILL) << "the shopper ended on its own";

        const int coinsStarted = m_shopping->coinsStarted;
        const int coinsDone = m_shopping->coinsDone;
        const int underWay = m_shopping->priceUnderWay;
        purchases += m_shopping->purchases;
        if (underWay != 0) ++cutPurchases;
        const Worth worth = worthOnDisk(writablePath("myplane.json"));
        ASSERT_GE(worth.goods, 0) << "the save file is unreadable: "
                                  << readFile(writablePath("myplane.json"));
        const long long total = worth.money + worth.goods;
        // Paid but missing: money gone that no saved plane or level accounts for.
        ASSERT_GE(total, kStartingMoney + coinsDone)
            << "money " << worth.money << ", goods " << worth.goods << ", coins " << coinsDone;
        ASSERT_LE(total, kStartingMoney + coinsStarted + underWay)
            << "money that came from nowhere";
        if (total > kStartingMoney + coinsStarted) ++savedNotYetPaid;
    }
    // Kills must land inside purchases, or the test shows nothing.
    EXPECT_GE(cutPurchases, kCutPurchasesWanted);
    std::printf(
        "shopping kill test: %d kills, %d purchases and upgrades done, %d kills inside one (%d "
        "saved and not yet paid), 0 paid but missing\n",
        kills, purchases, cutPurchases, savedNotYetPaid);
    RecordProperty("kills", kills);
    RecordProperty("cut_purchases", cutPurchases);
    RecordProperty("saved_not_yet_paid", savedNotYetPaid);
}

}  // namespace
}  // namespace game::test
