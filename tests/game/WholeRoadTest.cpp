#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "battle/CGameManager.h"
#include "battle/CGameMessage.h"
#include "battle/CGameOver.h"
#include "battle/actors/CBossSprite.h"
#include "battle/actors/CEnemyManager.h"
#include "battle/actors/CEnemySprite.h"
#include "battle/actors/CPlayerSprite.h"
#include "engine/core/Clock.h"
#include "engine/platform/RecordingAudio.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/ui/Button.h"
#include "game/menus/MenuTestSupport.h"
#include "menus/GameMapLayer.h"
#include "menus/PlaneLayer.h"
#include "menus/ShengJiLayer.h"
#include "menus/StartMenu.h"

namespace game::test {
namespace {

// A fixed wall clock: the battles are seeded from it, so every run plays the same road.
constexpr double kRoadStart = 1'750'000'000.0;

// Level 0 with enemies that fall to one bullet and hold their fire, and a boss with enough hit
// points to outlast its entry but only one light gun, so that the plane has to follow it; level
// 1 with enemies that nothing brings down, so that ramming one costs the plane its life. Only
// figures a level file really carries; the tracks and pictures are the pack's.
constexpr const char* kLevel0 = R"({"data": [
  {"type": 1, "hp": 1, "movetype": 2, "scorevalue": 10, "bullettype": 14, "bulletnum": 1, "shootType": 11, "shootspace": 60, "bullettype2": 14, "bulletnum2": 1, "shootType2": 11},
  {"type": 2, "hp": 1, "movetype": 3, "scorevalue": 10, "bullettype": 15, "bulletnum": 1, "shootType": 12, "shootspace": 60, "bullettype2": 19, "bulletnum2": 2, "shootType2": 14},
  {"type": 3, "hp": 1, "movetype": 2, "scorevalue": 10, "bullettype": 16, "bulletnum": 1, "shootType": 11, "shootspace": 60, "bullettype2": 17, "bulletnum2": 2, "shootType2": 20},
  {"type": 4, "hp": 1, "movetype": 4, "scorevalue": 10, "bullettype": 18, "bulletnum": 3, "shootType": 13, "shootspace": 60, "bullettype2": 14, "bulletnum2": 2, "shootType2": 12},
  {"type": 5, "hp": 1, "movetype": 5, "scorevalue": 10, "bullettype": 20, "bulletnum": 4, "shootType": 15, "shootspace": 60, "bullettype2": 20, "bulletnum2": 3, "shootType2": 14},
  {"type": 100, "hp": 12000, "movetype": 1, "scorevalue": 1000, "bullettype": 31, "bulletnum": 1, "shootType": 13, "shootspace": 2.0, "bullettype2": 34, "bulletnum2": 0, "shootType2": 11, "shootspace2": 3.0, "bullettype3": 37, "bulletnum3": 0}
]})";
constexpr const char* kLevel1 = R"({"data": [
  {"type": 1, "hp": 100000000, "movetype": 2, "scorevalue": 10, "bullettype": 14, "bulletnum": 1, "shootType": 11, "shootspace": 60},
  {"type": 2, "hp": 100000000, "movetype": 3, "scorevalue": 10, "bullettype": 15, "bulletnum": 1, "shootType": 12, "shootspace": 60},
  {"type": 3, "hp": 100000000, "movetype": 2, "scorevalue": 10, "bullettype": 16, "bulletnum": 1, "shootType": 11, "shootspace": 60},
  {"type": 4, "hp": 100000000, "movetype": 4, "scorevalue": 10, "bullettype": 18, "bulletnum": 3, "shootType": 13, "shootspace": 60},
  {"type": 5, "hp": 100000000, "movetype": 5, "scorevalue": 10, "bullettype": 20, "bulletnum": 4, "shootType": 15, "shootspace": 60},
  {"type": 101, "hp": 6000, "movetype": 1, "scorevalue": 1000, "bullettype": 31, "bulletnum": 5, "shootType": 13, "shootspace": 2.0}
]})";

// The save file of a first start, before the owned list is saved for the first time.
constexpr const char* kDefaultSave =
    R"([{"exlevel":0,"index":0,"index0":0,"index1":0,"index2":0,"index3":0,"index4":0,)"
    R"("index5":0,"level":1,"pos":1,"type":1,"xp":0}])"
    "\n";

/// One owned plane as the save file holds it.
struct Owned {
    int type;
    int index;
    int level;
    int pos;
    int index1 = 0;
};

/// What the player's progress must be after a step of the road: in memory, in the key-value
/// store as the next process would read it, and in "myplane.json".
struct Progress {
    int money;
    int coin;
    int maxLevel;
    int smallPlane;
    std::vector<Owned> owned;
    /// Whether the save file is still the default one, written before any save of the list.
    bool defaultFile = false;
};

/// The save file's one line for an owned list, as the compact writer puts it.
std::string saveLine(const std::vector<Owned>& owned) {
    std::string line = "[";
    for (const Owned& plane : owned) {
        if (line.size() > 1) line += ",";
        line += R"({"index":)" + std::to_string(plane.index) + R"(,"index0":0,"index1":)" +
                std::to_string(plane.index1) +
                R"(,"index2":0,"index3":0,"index4":0,"index5":0,"level":)" +
                std::to_string(plane.level) + R"(,"pos":)" + std::to_string(plane.pos) +
                R"(,"type":)" + std::to_string(plane.type) + "}";
    }
    return line + "]\n";
}

// The whole game on the generated asset pack, played through real taps and touches from the
// logo to the upgrade screen: the idle income claimed, a plane bought, a level won in normal
// mode (waves for 100 s, then the boss), a level lost down to the last life with two paid
// revivals, an ability raised, and the progress checked at every step and after a restart of
// the process. Only the two level files are the test's own, found before the pack's.
class WholeRoadTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        engine::Clock::setManual(kRoadStart);
        writeFile(m_levels / "level_0.json", kLevel0);
        writeFile(m_levels / "level_1.json", kLevel1);
    }

    /// Puts the test's level folder in front of the pack's search paths, as an app update
    /// shipping other level files would.
    void useOwnLevels() {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.addSearchPath(m_levels.path(), true);
        files.purgeCachedEntries();
    }

    /// Checks the progress in memory, in the store and in the save file.
    void expectProgress(const Progress& p) {
        GameData* game = data();
        EXPECT_EQ(game->m_iMoney, p.money);
        EXPECT_EQ(stored("money", 2000), p.money);
        EXPECT_EQ(game->m_iCoin, p.coin);
        EXPECT_EQ(stored("coin", 200), p.coin);
        EXPECT_EQ(game->m_iMaxLevel, p.maxLevel);
        EXPECT_EQ(stored("maplevel", 1), p.maxLevel);
        EXPECT_EQ(game->m_iSmallPlane, p.smallPlane);
        EXPECT_EQ(stored("smallplane", 3), p.smallPlane);
        // Nothing in the game writes these three.
        EXPECT_EQ(stored("selectplane", 1), 1);
        EXPECT_EQ(stored("level", 1), 1);
        EXPECT_EQ(stored("xp", 1), 1);
        EXPECT_EQ(saveFile(), p.defaultFile ? kDefaultSave : saveLine(p.owned));
        const std::vector<PlaneType> heros = game->getHeros();
        ASSERT_EQ(heros.size(), p.owned.size());
        for (std::size_t i = 0; i < heros.size(); ++i) {
            EXPECT_EQ(heros[i].type, p.owned[i].type);
            EXPECT_EQ(heros[i].index, p.owned[i].index);
            EXPECT_EQ(heros[i].index1, p.owned[i].index1);
        }
    }

    /// The pick-ups that paid out since the last call: each gold coin adds 2 money and each
    /// crystal 2 diamonds, and both play the same sound.
    int takePaidPickUps() {
        int count = 0;
        for (const engine::RecordingAudio::Call& call : audio().takeEffectsStarted()) {
            if (call.file == "Music/GainGold.mp3") ++count;
        }
        return count;
    }

    /// Books the battle's pick-ups into the expected progress: the balances may only have
    /// grown by what the coins and crystals collected pay.
    void bookPickUps(Progress& p) {
        const int paid = takePaidPickUps();
        const int moreMoney = data()->m_iMoney - p.money;
        const int moreCoin = data()->m_iCoin - p.coin;
        EXPECT_GE(moreMoney, 0);
        EXPECT_GE(moreCoin, 0);
        EXPECT_EQ(moreMoney % 2, 0);
        EXPECT_EQ(moreMoney + moreCoin, 2 * paid);
        p.money += moreMoney;
        p.coin += moreCoin;
    }

    [[nodiscard]] static CGameManager* battle() { return screen<CGameManager>(); }
    [[nodiscard]] static CPlayerSprite* player() { return CGameManager::m_pPlayer; }
    [[nodiscard]] static CBossSprite* boss() {
        CEnemyManager* enemies = CGameManager::m_pEnemyManager;
        return enemies != nullptr
                   ? dynamic_cast<CBossSprite*>(enemies->getChildByTag(CEnemyManager::kBossTag))
                   : nullptr;
    }
    [[nodiscard]] static CGameOver* result() {
        CGameManager* fight = battle();
        if (fight == nullptr) return nullptr;
        std::vector<CGameOver*> found = childrenOf<CGameOver>(fight);
        return found.size() == 1 ? found.front() : nullptr;
    }
    [[nodiscard]] static engine::Vec2 bodyOf(const engine::Sprite* body) {
        return body->getParent()->convertToWorldSpace(body->getPosition());
    }
    [[nodiscard]] static bool onScreen(engine::Vec2 at) {
        return at.x > 0 && at.x < kW && at.y > 0 && at.y < kH;
    }

    /// Runs the battle until the result layer is up (at most `seconds`).
    void waitForResult(double seconds) {
        for (double t = 0; t < seconds && result() == nullptr; t += 0.5) platform().advance(0.5);
    }

    /// Holds the finger on the plane and keeps it under the boss until the boss is destroyed
    /// (at most `seconds`); the plane's own fire does the rest. Returns whether the plane
    /// followed the finger.
    bool fightBossFromBelow(double seconds) {
        bool followed = true;
        platform().touchBegan(bodyOf(player()->m_pSprite));
        for (double t = 0; t < seconds; t += 0.25) {
            CBossSprite* target = boss();
            if (target == nullptr || !target->m_pSprite->isVisible()) break;
            const engine::Vec2 below{bodyOf(target->m_pSprite).x, kH / 5};
            platform().touchMoved(below);
            platform().advance(0.25);
            followed = followed && near(bodyOf(player()->m_pSprite), below);
        }
        platform().touchEnded(bodyOf(player()->m_pSprite));
        platform().step();
        return followed;
    }

    /// Steers the plane onto one enemy after another until the rams have destroyed it (at most
    /// `seconds`), then lets go. Returns whether the plane followed the finger while it flew.
    bool ramUntilDown(double seconds) {
        bool followed = true;
        platform().touchBegan(bodyOf(player()->m_pSprite));
        const int frames = static_cast<int>(seconds * 60);
        for (int frame = 0; frame < frames && player()->m_pSprite->isVisible(); ++frame) {
            std::optional<engine::Vec2> target;
            for (const engine::RefPtr<CEnemySprite>& enemy :
                 CGameManager::m_pEnemyManager->getEnemies()) {
                const engine::Vec2 at = bodyOf(enemy->m_pSprite);
                if (enemy->m_pSprite->isVisible() && onScreen(at)) {
                    target = at;
                    break;
                }
            }
            if (target) platform().touchMoved(*target);
            platform().step();
            if (target && player()->m_pSprite->isVisible()) {
                followed = followed && near(bodyOf(player()->m_pSprite), *target);
            }
        }
        platform().touchEnded({kW / 2, kH / 5});
        platform().step();
        return followed;
    }

    [[nodiscard]] engine::Button* levelButton(int level) const {
        return dynamic_cast<engine::Button*>(
            screen<GameMapLayer>()->getMapView()->getChildByTag(level));
    }

    TempDir m_levels;
};

TEST_F(WholeRoadTest, FromTheLogoThroughAWonAndALostBattleToAnUpgradeAndAfterARestart) {
    // A first start: the logo, then the start menu on an empty store.
    launch({kW, kH});
    EXPECT_EQ(screen<StartMenu>(), nullptr);
    platform().advance(1.0);
    waitForScreen();
    ASSERT_NE(screen<StartMenu>(), nullptr);
    EXPECT_EQ(audio().getMusicFile(), "Music/Title.mp3");
    Progress progress{2000, 200, 1, 3, {{1, 0, 1, 1}}, true};
    {
        SCOPED_TRACE("fresh start");
        expectProgress(progress);
        EXPECT_EQ(screen<StartMenu>()->getMoneyLabel()->getString(), "2000");
    }

    // The idle income of a first claim pays the most there is, and stamps the claim time.
    tap(itemOf(screen<StartMenu>(), "reward_1.png"));
    progress.money += 2000;
    progress.coin += 200;
    {
        SCOPED_TRACE("reward claimed");
        expectProgress(progress);
        EXPECT_EQ(screen<StartMenu>()->getMoneyLabel()->getString(), "4000");
        EXPECT_EQ(screen<StartMenu>()->getCoinLabel()->getString(), "400");
        const std::tm now = engine::Clock::localNow();
        EXPECT_EQ(stored("year"), now.tm_year);
        EXPECT_EQ(stored("yday"), now.tm_yday);
        EXPECT_EQ(stored("minute"), now.tm_min);
    }

    // Start: the hangar in normal mode; plane 2 is bought on its page and then flown.
    tap(itemOf(screen<StartMenu>(), "start_1.png"));
    waitForScreen();
    PlaneLayer* hangar = screen<PlaneLayer>();
    ASSERT_NE(hangar, nullptr);
    EXPECT_EQ(data()->m_iGameMode, 1);
    EXPECT_EQ(hangar->getMoneyLabel()->getString(), "4000");
    tap(itemOf(hangar->getPageView()->getPage(0), "nextplane_1.png"));
    platform().advance(0.3);
    EXPECT_EQ(hangar->getPageView()->getCurrentPageIndex(), 1);
    engine::Node* buyMenu =
        hangar->getPageView()->getPage(1)->getChildByTag(PlaneLayer::kButtonMenuTag);
    ASSERT_NE(buyMenu, nullptr);
    auto* buy = dynamic_cast<engine::MenuItemImage*>(buyMenu->getChildren().front());
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(normalPictureOf(buy), "buyplane_1.png");
    auto* price = dynamic_cast<engine::LabelTTF*>(buy->getChildByTag(11));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), "3000");
    tap(buy);
    progress.money -= 3000;
    progress.owned.push_back({2, 1, 0, 0});
    progress.defaultFile = false;
    {
        SCOPED_TRACE("plane 2 bought");
        expectProgress(progress);
        EXPECT_EQ(hangar->getMoneyLabel()->getString(), "1000");
        EXPECT_EQ(price->getString(), "");
        auto* look = dynamic_cast<engine::Sprite*>(buy->getNormalImage());
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->getTexture(), engine::TextureCache::getInstance().addImage("start_1.png"));
    }
    tap(buy);
    waitForScreen();
    ASSERT_NE(screen<GameMapLayer>(), nullptr);
    EXPECT_EQ(data()->m_iSelectPlane, 2);
    {
        SCOPED_TRACE("level map, first visit");
        expectProgress(progress);
    }

    // The map of a new player: levels 0 and 1 open, the marker on level 1.
    platform().advance(1.0);
    engine::Node* marker =
        screen<GameMapLayer>()->getMapView()->getChildByTag(GameMapLayer::kMarkerTag);
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(near(marker->getPosition(), GameMapLayer::markerPosition(1, kW)));

    // Level 0: the waves for 100 s, then the boss, brought down from below.
    useOwnLevels();
    audio().takeEffectsStarted();
    tap(levelButton(0));
    waitForScreen();
    ASSERT_NE(battle(), nullptr);
    EXPECT_EQ(data()->m_iCurLevel, 0);
    EXPECT_EQ(player()->m_iType, 2);
    EXPECT_EQ(audio().getMusicFile(), "Music/Stage1.mp3");
    platform().advance(CEnemyManager::kBossSeconds - 1.0);
    EXPECT_EQ(boss(), nullptr);
    EXPECT_GT(CGameManager::m_pEnemyManager->m_fSpawnCount, 50.0f);
    platform().advance(1.5);
    ASSERT_NE(boss(), nullptr);
    EXPECT_TRUE(boss()->m_pSprite->isVisible());
    EXPECT_TRUE(player()->m_pSprite->isVisible());
    EXPECT_TRUE(fightBossFromBelow(30.0));
    ASSERT_NE(boss(), nullptr);
    EXPECT_FALSE(boss()->m_pSprite->isVisible());
    EXPECT_EQ(player()->m_iLives, 3);

    // The victory flight ends in the victory panel: one more small plane, nothing unlocked,
    // because level 0 is below the highest open level 1.
    waitForResult(6.0);
    CGameOver* won = result();
    ASSERT_NE(won, nullptr);
    EXPECT_NE(spriteOf(won, "win.png"), nullptr);
    EXPECT_TRUE(engine::Director::getInstance().isPaused());
    progress.smallPlane += 1;
    {
        SCOPED_TRACE("level 0 won");
        bookPickUps(progress);
        expectProgress(progress);
    }
    tap(itemOf(won, "continue_1.png"));
    waitForScreen();
    ASSERT_NE(screen<GameMapLayer>(), nullptr);
    EXPECT_FALSE(engine::Director::getInstance().isPaused());
    EXPECT_EQ(audio().getMusicFile(), "Music/Title.mp3");
    EXPECT_EQ(audio().getMusicState(), engine::MusicState::Playing);
    EXPECT_EQ(CGameManager::m_pPlayer, nullptr);
    EXPECT_EQ(CGameManager::m_pEnemyManager, nullptr);

    // The marker stays on level 1, and level 2 is still closed.
    platform().advance(1.0);
    marker = screen<GameMapLayer>()->getMapView()->getChildByTag(GameMapLayer::kMarkerTag);
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(near(marker->getPosition(), GameMapLayer::markerPosition(1, kW)));
    tap(levelButton(2));
    EXPECT_EQ(data()->m_iCurLevel, 2);
    EXPECT_NE(labelOf(screen<GameMapLayer>(), "chapter not open"), nullptr);
    platform().advance(0.6);
    ASSERT_NE(screen<GameMapLayer>(), nullptr);
    {
        SCOPED_TRACE("back on the map after the win");
        expectProgress(progress);
    }

    // Level 1: the plane rams what nothing brings down, three times; the first two deaths are
    // revived with money.
    tap(levelButton(1));
    waitForScreen();
    ASSERT_NE(battle(), nullptr);
    EXPECT_EQ(data()->m_iCurLevel, 1);
    EXPECT_EQ(audio().getMusicFile(), "Music/Stage2.mp3");
    // The won level's small plane is on the battle's counter.
    EXPECT_EQ(CGameManager::m_pGameMessage->m_pSmallPlaneLabel->getString(), "4");
    for (int death = 1; death <= 3; ++death) {
        SCOPED_TRACE("death " + std::to_string(death));
        EXPECT_TRUE(ramUntilDown(30.0));
        ASSERT_FALSE(player()->m_pSprite->isVisible());
        waitForResult(3.0);
        CGameOver* lost = result();
        ASSERT_NE(lost, nullptr);
        EXPECT_NE(spriteOf(lost, "fail.png"), nullptr);
        EXPECT_EQ(player()->m_iLives, 3 - death);
        bookPickUps(progress);
        expectProgress(progress);
        if (death == 3) {
            EXPECT_EQ(itemOf(lost, "relive_1.png"), nullptr);
            EXPECT_EQ(audio().getMusicFile(), "Music/GameOver.mp3");
            EXPECT_EQ(audio().getMusicState(), engine::MusicState::Paused);
            tap(itemOf(lost, "continue_1.png"));
            break;
        }
        tap(itemOf(lost, "relive_1.png"));
        progress.money -= 200;
        expectProgress(progress);
        EXPECT_EQ(result(), nullptr);
        EXPECT_FALSE(engine::Director::getInstance().isPaused());
        EXPECT_TRUE(player()->m_pSprite->isVisible());
        EXPECT_EQ(player()->m_iHp, player()->m_iMaxHp);
        EXPECT_TRUE(near(bodyOf(player()->m_pSprite), {kW / 2, kH / 5}));
        EXPECT_EQ(player()->m_iLives, 3 - death);
        EXPECT_EQ(audio().getMusicState(), engine::MusicState::Playing);
        platform().advance(1.0);
        EXPECT_TRUE(player()->m_pSprite->isVisible());
    }
    waitForScreen();
    ASSERT_NE(screen<GameMapLayer>(), nullptr);
    EXPECT_EQ(audio().getMusicFile(), "Music/Title.mp3");
    {
        SCOPED_TRACE("level 1 lost");
        expectProgress(progress);
    }

    // Back to the start menu, then the upgrade screen: "ap" of plane 1 raised once.
    tap(itemOf(screen<GameMapLayer>(), "backicon_1.png"));
    waitForScreen();
    ASSERT_NE(screen<StartMenu>(), nullptr);
    EXPECT_EQ(screen<StartMenu>()->getMoneyLabel()->getString(), std::to_string(progress.money));
    EXPECT_EQ(screen<StartMenu>()->getCoinLabel()->getString(), std::to_string(progress.coin));
    tap(itemOf(screen<StartMenu>(), "abilities_1.png"));
    waitForScreen();
    ShengJiLayer* upgrades = screen<ShengJiLayer>();
    ASSERT_NE(upgrades, nullptr);
    EXPECT_EQ(upgrades->getPageView()->getPageCount(), 2);
    engine::MenuItemImage* ap = nullptr;
    for (engine::MenuItemImage* item : menuItemsOf(upgrades)) {
        if (normalPictureOf(item) == "up_1.png" && item->getTag() == 1) ap = item;
    }
    ASSERT_NE(ap, nullptr);
    auto* apPrice =
        dynamic_cast<engine::LabelTTF*>(upgrades->getChildByTag(ShengJiLayer::kFirstPriceTag + 1));
    ASSERT_NE(apPrice, nullptr);
    EXPECT_EQ(apPrice->getString(), "300");
    tap(ap);
    progress.money -= 300;
    progress.owned[0].index1 = 1;
    {
        SCOPED_TRACE("ap raised");
        expectProgress(progress);
        EXPECT_EQ(apPrice->getString(), "600");
        EXPECT_EQ(upgrades->getMoneyLabel()->getString(), std::to_string(progress.money));
    }
    tap(itemOf(upgrades, "backicon_1.png"));
    waitForScreen();
    ASSERT_NE(screen<StartMenu>(), nullptr);

    // A new process on the same writable directory finds all of it again.
    engine::Director::getInstance().reset();
    restartProcess();
    bootToStartMenu();
    ASSERT_NE(screen<StartMenu>(), nullptr);
    {
        SCOPED_TRACE("after the restart");
        expectProgress(progress);
        EXPECT_EQ(screen<StartMenu>()->getMoneyLabel()->getString(),
                  std::to_string(progress.money));
        EXPECT_EQ(screen<StartMenu>()->getCoinLabel()->getString(), std::to_string(progress.coin));
        EXPECT_EQ(data()->m_iSelectPlane, 1);
        EXPECT_EQ(data()->m_iCurLevel, 0);
        const std::vector<PlaneType> heros = data()->getHeros();
        ASSERT_EQ(heros.size(), 2u);
        EXPECT_EQ(heros[0].ap, 11);
        EXPECT_EQ(heros[1].ap, 12);
    }

    // The hangar shows plane 2 as owned, and the map still has its marker on level 1.
    tap(itemOf(screen<StartMenu>(), "start_1.png"));
    waitForScreen();
    hangar = screen<PlaneLayer>();
    ASSERT_NE(hangar, nullptr);
    auto* owned2 =
        dynamic_cast<engine::MenuItemImage*>(hangar->getPageView()
                                                 ->getPage(1)
                                                 ->getChildByTag(PlaneLayer::kButtonMenuTag)
                                                 ->getChildren()
                                                 .front());
    ASSERT_NE(owned2, nullptr);
    EXPECT_EQ(normalPictureOf(owned2), "start_1.png");
    tap(itemOf(hangar->getPageView()->getPage(0), "start_1.png"));
    waitForScreen();
    ASSERT_NE(screen<GameMapLayer>(), nullptr);
    EXPECT_EQ(data()->m_iSelectPlane, 1);
    platform().advance(1.0);
    marker = screen<GameMapLayer>()->getMapView()->getChildByTag(GameMapLayer::kMarkerTag);
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(near(marker->getPosition(), GameMapLayer::markerPosition(1, kW)));
    {
        SCOPED_TRACE("after the restart, on the map");
        expectProgress(progress);
    }
}

}  // namespace
}  // namespace game::test
