/*
 * Tests the battle layer as a whole: how it builds and publishes its parts, turns touches into
 * plane positions, calls wingmen and goes from a won level to the result layer. The static
 * pointers of CGameManager are the shared state. Building a battle sets them and leaving the stage
 * clears them, so a test boots a battle before it reaches for a part. Simulated time then moves in
 * frames, which lets cooldown, removal and flight be checked close to their limits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScreenRegistry.h"
#include "battle/CFirstBattleHint.h"
#include "battle/CGameMap.h"
#include "battle/CGameMessage.h"
#include "battle/actors/CItemManager.h"
#include "data/Config.h"
#include "engine/platform/Log.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/battle/BattleTestSupport.h"
#include "kit/CGameEvents.h"

namespace game::test {
namespace {

using engine::Director;

class CGameManagerTest : public BattleTest {
protected:
    /// The wingman button, the item of the menu under tag 10.
    [[nodiscard]] engine::MenuItem* wingmanButton() const {
        // The tag is looked up among the children of each menu, not of the battle itself, where
        // the wingmen use tags from 10 up.
        for (auto* menu : childrenOf<engine::Menu>(battle())) {
            if (auto* item = dynamic_cast<engine::MenuItem*>(
                    menu->getChildByTag(CGameManager::kWingmanButtonTag))) {
                return item;
            }
        }
        return nullptr;
    }

    /// Presses the wingman button with a real tap; returns what the call wrote to stdout.
    std::string pressWingmanButton() {
        engine::MenuItem* button = wingmanButton();
        EXPECT_NE(button, nullptr);
        // EXPECT_NE does not stop the function, and ASSERT_NE cannot be used in one that returns a
        // value, so this return guards the dereferences below.
        if (button == nullptr) return {};
        // The debug line goes to the platform's log; standard output may be a control
        // channel's answers and gets nothing.
        std::string logged;
        engine::Log::setSink([&logged](const std::string& line) { logged += line + "\n"; });
        testing::internal::CaptureStdout();
        // The item's position is relative to its menu. It serves as a window position here because
        // the menu sits at (0, 0).
        platform().tap(button->getPosition());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // The sink holds a reference to the local string, so it has to go before this function
        // returns. A later log line would otherwise write to a dead object.
        engine::Log::setSink({});
        return logged;
    }

    // Counts as a wingman each CPlayerSprite child of the battle that is not the published player,
    // so player() must still belong to this battle. The placement test indexes the result and
    // relies on the children coming in tag order.
    [[nodiscard]] std::vector<CPlayerSprite*> wingmen() const {
        std::vector<CPlayerSprite*> found;
        for (CPlayerSprite* plane : childrenOf<CPlayerSprite>(battle())) {
            if (plane != player()) found.push_back(plane);
        }
        return found;
    }
};

TEST_F(CGameManagerTest, SceneFiveOpensAPlayingBattleAndLeavingClearsIt) {
    launch({kW, kH});
    // Scene 5 is built through this factory, so it is registered before the flip below asks for
    // the scene. The cast gives the lambda the base type Layer* as its result.
    ScreenRegistry::setFactory(5,
                               [] { return static_cast<engine::Layer*>(CGameManager::create()); });
    Config::sharedConfig()->readJson("level_0.json");
    GameData::shareGameData()->m_iCurLevel = 0;
    CGameEvents::startFlipInterface(5);
    // The battle is built inside the call, so the pointer is set before a frame has run. The
    // second that follows gives the map time to scroll and the plane time to fire.
    ASSERT_NE(CGameManager::m_pPlayer, nullptr);
    platform().advance(1.0);

    ASSERT_NE(CGameManager::m_pGameMap, nullptr);
    EXPECT_LT(CGameManager::m_pGameMap->m_pTile1->getPositionY(), -200);
    EXPECT_FALSE(liveBullets(bullets()).empty());
    EXPECT_EQ(audio().getMusicFile(), "Music/Stage1.mp3");
    platform().touchBegan({320, 400});
    platform().touchMoved({250, 450});
    platform().touchEnded({250, 450});
    step();
    EXPECT_EQ(player()->m_pSprite->getPosition(), engine::Vec2(250, 450));

    CGameEvents::startFlipInterface(1);
    platform().advance(1.0);
    EXPECT_EQ(CGameManager::m_pPlayer, nullptr);
    EXPECT_EQ(CGameManager::m_pBulletManager, nullptr);
}

TEST_F(CGameManagerTest, StageMusicFollowsTheLevelModThree) {
    // The track number is level % 3 + 1. Level 3 wraps round to Stage1, and 14 % 3 = 2 gives
    // Stage3.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Music/Stage1.mp3"}, {1, "Music/Stage2.mp3"},  {2, "Music/Stage3.mp3"},
        {3, "Music/Stage1.mp3"}, {14, "Music/Stage3.mp3"},
    };
    for (const auto& [level, music] : cases) {
        SCOPED_TRACE(level);
        bootBattle(level);
        EXPECT_EQ(audio().getMusicFile(), music);
        EXPECT_TRUE(audio().isMusicLooping());
        EXPECT_EQ(audio().getMusicState(), engine::MusicState::Playing);
        // Each round boots a battle of its own, so the running one is dropped first.
        Director::getInstance().reset();
    }
}

TEST_F(CGameManagerTest, MusicSwitchedOffLeavesWhateverPlays) {
    launch({kW, kH});
    audio().playBackgroundMusic("Music/Title.mp3", true);
    // The title track is started before the switch goes off, so that there is something playing
    // for the new battle to leave alone.
    Config::sharedConfig()->updateAudioState(false);
    ASSERT_NE(CGameManager::create(), nullptr);
    EXPECT_EQ(audio().getMusicFile(), "Music/Title.mp3");
}

TEST_F(CGameManagerTest, PartsAreChildrenAtTheirZOrdersAndTagsAndArePublished) {
    bootBattle();
    // One number per row serves as both tag and expected z-order. The map at 0 is therefore drawn
    // behind the plane at 4, and the message at 5 in front of it. A part moved to another depth
    // needs its tag and this table changed together.
    struct Part {
        int tag;
        const engine::Node* published;
        const char* className;
    };
    const std::vector<Part> parts = {
        {0, CGameManager::m_pGameMap, "CGameMap"},
        {1, CGameManager::m_pItemManager, "CItemManager"},
        {2, CGameManager::m_pBulletManager, "CBulletManager"},
        {3, CGameManager::m_pEnemyManager, "CEnemyManager"},
        {4, CGameManager::m_pPlayer, "CPlayerSprite"},
        {5, CGameManager::m_pGameMessage, "CGameMessage"},
    };
    for (const Part& part : parts) {
        SCOPED_TRACE(part.className);
        engine::Node* child = battle()->getChildByTag(part.tag);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child, part.published);
        EXPECT_STREQ(child->getClassName(), part.className);
        EXPECT_EQ(child->getLocalZOrder(), part.tag);
    }

    engine::Node* menu = battle()->getChildByTag(CGameManager::kWingmanMenuTag);
    ASSERT_NE(dynamic_cast<engine::Menu*>(menu), nullptr);
    EXPECT_EQ(menu->getLocalZOrder(), 6);
    EXPECT_EQ(menu->getPosition(), engine::Vec2(0, 0));
    engine::MenuItem* button = wingmanButton();
    ASSERT_NE(button, nullptr);
    const engine::Size size = button->getContentSize();
    EXPECT_GT(size.width, 0);
    // The position is half the button's size from the left and bottom edges, plus 10 upwards. A
    // button of 100 x 60 would be at (50, 40).
    EXPECT_EQ(button->getPosition(), engine::Vec2(size.width / 2, size.height / 2 + 10));
    // The parts, and the hint of a new profile's first battle.
    EXPECT_NE(battle()->getChildByTag(CFirstBattleHint::kTag), nullptr);
    // Six parts, the wingman menu and the hint make 8. Another child added while the battle is
    // built changes this number, and so would a profile that gets no hint.
    EXPECT_EQ(battle()->getChildrenCount(), 8u);
}

TEST_F(CGameManagerTest, PointersAreNullOnceTheBattleHasLeftTheStage) {
    bootBattle();
    ASSERT_NE(CGameManager::m_pPlayer, nullptr);
    Director::getInstance().replaceScene(engine::Scene::create());
    // The director swaps scenes in its next frame, so the old battle is still on the stage until
    // this step.
    step();
    EXPECT_EQ(CGameManager::m_pPlayer, nullptr);
    EXPECT_EQ(CGameManager::m_pBulletManager, nullptr);
    EXPECT_EQ(CGameManager::m_pEnemyManager, nullptr);
    EXPECT_EQ(CGameManager::m_pItemManager, nullptr);
    EXPECT_EQ(CGameManager::m_pGameMap, nullptr);
    EXPECT_EQ(CGameManager::m_pGameMessage, nullptr);
    // Thirty more frames run while the pointers are null, so a leftover callback that went through
    // one of them would show up here.
    step(30);
}

TEST_F(CGameManagerTest, ABattleLeavingLeavesTheNextBattlesPointersAlone) {
    bootBattle();
    // The next battle is built while the first is still on the stage, as a scene switch does.
    engine::Scene* next = CGameManager::scene();
    // Building the second scene has already published its parts, so this is the new plane. When
    // the first battle leaves during the step below, it may clear a pointer only if that still
    // points to its own part.
    CPlayerSprite* nextPlayer = CGameManager::m_pPlayer;
    Director::getInstance().replaceScene(next);
    step();
    EXPECT_EQ(CGameManager::m_pPlayer, nextPlayer);
    EXPECT_NE(CGameManager::m_pBulletManager, nullptr);
    // The plane's parent is the battle layer and the layer's parent is the scene, which ties the
    // published plane to the scene now running.
    EXPECT_EQ(CGameManager::m_pPlayer->getParent()->getParent(), next);
}

TEST_F(CGameManagerTest, TouchesMoveThePlayerWithoutOffsetOrClamping) {
    bootBattle();
    const engine::Vec2 start = player()->m_pSprite->getPosition();
    EXPECT_EQ(start, engine::Vec2(kW / 2, kH / 5));
    platform().touchBegan({400, 500});
    step();
    // Touching down alone moves nothing.
    EXPECT_EQ(player()->m_pSprite->getPosition(), start);
    platform().touchMoved({420, 530});
    step();
    EXPECT_EQ(player()->m_pSprite->getPosition(), engine::Vec2(420, 530));
    // The point is outside the window on purpose, left of 0 and above the height of 960. The plane
    // has to follow it unchanged.
    platform().touchMoved({-50, 1200});
    step();
    EXPECT_EQ(player()->m_pSprite->getPosition(), engine::Vec2(-50, 1200));
    // Lifting the finger places the plane as well, so the end point differs from the last move.
    platform().touchEnded({700, -10});
    step();
    EXPECT_EQ(player()->m_pSprite->getPosition(), engine::Vec2(700, -10));
}

TEST_F(CGameManagerTest, WingmanCallPlacesFiveWingmenForTenSeconds) {
    bootBattle();
    GameData::shareGameData()->setSmallPlane(3);
    // The number logged is the count before the call: 3 is logged and 2 remain, in memory and in
    // the store.
    EXPECT_EQ(pressWingmanButton(), "cout==3\n");
    EXPECT_EQ(GameData::shareGameData()->m_iSmallPlane, 2);
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("smallplane"), 2);

    const std::vector<CPlayerSprite*> called = wingmen();
    ASSERT_EQ(called.size(), 5u);
    const float pw = called[0]->m_pSprite->getContentSize().width;
    const float ph = called[0]->m_pSprite->getContentSize().height;
    ASSERT_GT(pw, 0);
    // Two wingmen stand side by side in the upper row and three in the lower one, all centred on
    // the window. With a picture of 40 x 50 the upper row is at y = 180, 20 either side of the
    // middle, and the lower one at y = 120, 40 apart. The order is that of the tags: upper right,
    // upper left, then the lower row from left to right.
    const std::vector<engine::Vec2> places = {
        {kW / 2 + pw / 2, 2 * ph + 80}, {kW / 2 - pw / 2, 2 * ph + 80},
        {kW / 2 - pw, ph + 70},         {kW / 2, ph + 70},
        {kW / 2 + pw, ph + 70},
    };
    for (std::size_t i = 0; i < called.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(called[i]->getTag(), 10 + static_cast<int>(i));
        EXPECT_EQ(called[i]->getLocalZOrder(), 4);
        EXPECT_EQ(called[i]->m_iType, 11);
        EXPECT_FALSE(called[i]->isTouchEnabled());
        EXPECT_EQ(called[i]->m_pSprite->getPosition(), places[i]);
    }

    // The wingmen stay put while the player moves.
    platform().touchBegan({300, 600});
    platform().touchMoved({100, 700});
    platform().touchEnded({100, 700});
    step();
    EXPECT_EQ(called[3]->m_pSprite->getPosition(), places[3]);

    // A second press inside the cooldown does nothing and spends nothing.
    step(60);
    // A refused press still logs its line, so the unchanged count and the five wingmen are what
    // show the refusal.
    EXPECT_EQ(pressWingmanButton(), "cout==2\n");
    EXPECT_EQ(GameData::shareGameData()->m_iSmallPlane, 2);
    EXPECT_EQ(wingmen().size(), 5u);

    // One frame, 60 frames and these 9 s make just over 10 s since the call, enough for both the
    // removal and the cooldown to run out.
    platform().advance(9.0);
    EXPECT_TRUE(wingmen().empty());
    EXPECT_NE(wingmanButton(), nullptr);
    EXPECT_TRUE(battle()->isWingmanReady());

    EXPECT_EQ(pressWingmanButton(), "cout==2\n");
    EXPECT_EQ(GameData::shareGameData()->m_iSmallPlane, 1);
    EXPECT_EQ(wingmen().size(), 5u);
}

TEST_F(CGameManagerTest, WingmenFireIntoTheBattlesBulletLayer) {
    bootBattle();
    pressWingmanButton();
    const std::vector<CPlayerSprite*> called = wingmen();
    ASSERT_EQ(called.size(), 5u);
    for (CPlayerSprite* wingman : called) EXPECT_EQ(wingman->m_pBulletLayer, bullets());
    EXPECT_EQ(called[0]->m_iBulletCount, 2);
    EXPECT_EQ(called[0]->m_iBulletType, 5);
    EXPECT_FLOAT_EQ(called[0]->m_fShootInterval, 0.1f);
    // Within 0.1 s each wingman has fired its two bullets, and no wingman has a bullet layer
    // of its own.
    step(6);
    int wingmanBullets = 0;
    for (CBulletSprite* bullet : liveBullets(bullets())) {
        // Type 5 is what the wingmen fire, as checked above, so the filter leaves out bullets of
        // other types. Five wingmen with two bullets each give the 10 expected below, and a
        // further volley in the same frames may add more.
        if (bullet->m_iBulletType == 5) ++wingmanBullets;
    }
    EXPECT_GE(wingmanBullets, 10);
    for (CPlayerSprite* wingman : called) EXPECT_EQ(wingman->getChildByTag(2), nullptr);
}

TEST_F(CGameManagerTest, TheLastSmallPlaneIsSpentOnceAndNoneLeftDoesNothing) {
    bootBattle();
    GameData::shareGameData()->setSmallPlane(1);
    EXPECT_EQ(pressWingmanButton(), "cout==1\n");
    EXPECT_EQ(GameData::shareGameData()->m_iSmallPlane, 0);
    platform().advance(10.5);
    // The cooldown has to be over here. Otherwise the press below could be refused for that reason
    // and not for the count of 0.
    ASSERT_TRUE(battle()->isWingmanReady());
    EXPECT_EQ(pressWingmanButton(), "cout==0\n");
    EXPECT_EQ(GameData::shareGameData()->m_iSmallPlane, 0);
    EXPECT_TRUE(wingmen().empty());
}

TEST_F(CGameManagerTest, ACallAsSoonAsReadyNeverLeavesEarlierWingmenBehind) {
    // At some frame rates the float cooldown runs out a frame before the removal timer fires;
    // a call in that frame must not leave the earlier wingmen on screen for good.
    for (float frame : {1.0f / 60, 1.0f / 50, 1.0f / 30, 1.0f / 45, 1.0f / 144, 1.0f / 75}) {
        SCOPED_TRACE(frame);
        bootBattle();
        GameData::shareGameData()->setSmallPlane(5);
        // The call is made directly, not by a tap, so that the second one below falls in the very
        // frame in which the cooldown ends.
        battle()->shoot(nullptr);
        int frames = 0;
        // The limit ends the loop if the cooldown never does. Ten seconds at 1/144 s are 1440
        // frames, so 2000 leaves room at the highest rate in the list.
        while (!battle()->isWingmanReady() && frames < 2000) {
            Director::getInstance().mainLoop(frame);
            ++frames;
        }
        ASSERT_TRUE(battle()->isWingmanReady());
        battle()->shoot(nullptr);
        // Five and not ten: the second call has to clear away the earlier wingmen itself when
        // their timer has not fired yet.
        EXPECT_EQ(wingmen().size(), 5u);
        // Runs about 10.5 s in frames of this length, some 630 of them at 1/60 s, which takes the
        // second group past its ten seconds.
        for (int i = 0; i < static_cast<int>(10.5f / frame); ++i) {
            Director::getInstance().mainLoop(frame);
        }
        EXPECT_TRUE(wingmen().empty());
        EXPECT_NE(wingmanButton(), nullptr);
        Director::getInstance().reset();
    }
}

TEST_F(CGameManagerTest, WonStateRaisesOneResultLayerOnlyWhileTheBodyIsVisible) {
    bootBattle();
    // The call leaves a removal timer pending, which gives the check on remove below something to
    // prove.
    battle()->shoot(nullptr);
    player()->m_bWin = true;
    // The win flag is already set, so the hidden body is all that holds the result layer back
    // during these five frames.
    player()->m_pSprite->setVisible(false);
    step(5);
    EXPECT_TRUE(childrenOf<CGameOver>(battle()).empty());

    // Moves the plane away from its start, so that finding it there afterwards proves it was put
    // back.
    player()->m_pSprite->setPosition(100, 1000);
    player()->m_pSprite->setVisible(true);
    step();
    const std::vector<CGameOver*> results = childrenOf<CGameOver>(battle());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->getLocalZOrder(), 20);
    // initAttrWithWin put the plane back at its start, firing.
    EXPECT_EQ(player()->m_pSprite->getPosition(), engine::Vec2(kW / 2, kH / 5));
    EXPECT_TRUE(player()->isScheduled(&CPlayerSprite::shoot));
    // Every timer of the battle layer is gone, the pending removal of the wingmen too.
    EXPECT_FALSE(battle()->isScheduled(&CGameManager::remove));

    step(3);
    EXPECT_EQ(childrenOf<CGameOver>(battle()).size(), 1u);
    // Eleven seconds are more than the wingmen's ten. They stay because their removal timer was
    // dropped with the others, and the result layer is still the only one.
    platform().advance(11.0);
    EXPECT_EQ(childrenOf<CGameOver>(battle()).size(), 1u);
    EXPECT_EQ(wingmen().size(), 5u);
}

TEST_F(CGameManagerTest, VictoryFlightEndsInTheResultLayer) {
    bootBattle();
    Config::sharedConfig()->updateAudioState(false);
    // Drops what booting the battle recorded, so the list below holds only the effect that
    // setWinMove starts.
    audio().clearCalls();
    player()->setWinMove();
    EXPECT_EQ(audio().takeEffectsStarted(),
              (std::vector<engine::RecordingAudio::Call>{{"playEffect", "Music/Fly.mp3"}}));
    EXPECT_FALSE(player()->isScheduled(&CPlayerSprite::shoot));
    EXPECT_EQ(player()->m_pSprite->getChildByTag(2), nullptr);

    // H / 300 seconds at 300 points a second: 3.2 s for a window 960 high.
    platform().advance(3.1);
    EXPECT_FALSE(player()->m_bWin);
    // The climb starts at 960 / 5 = 192, and 3.1 s at 300 points a second add 930, which gives
    // 1122. The tolerance of 6 covers one frame of climbing, which is 5 points.
    EXPECT_NEAR(player()->m_pSprite->getPositionY(), kH / 5 + 3.1f * 300, 6);
    EXPECT_TRUE(childrenOf<CGameOver>(battle()).empty());
    platform().advance(0.2);
    EXPECT_TRUE(player()->m_bWin);
    EXPECT_EQ(childrenOf<CGameOver>(battle()).size(), 1u);
}

// The finger puts the plane where it is during the flight too, which goes on climbing at 300
// points a second from there and ends on time.
TEST_F(CGameManagerTest, TheFingerSteersDuringTheVictoryFlight) {
    bootBattle();
    player()->setWinMove();
    // Half a second of flight takes the plane from 192 to about 342, so a finger at y = 300 pulls
    // it back down.
    step(30);
    platform().touchBegan({100, 300});
    step();
    platform().touchMoved({100, 300});
    step();
    const engine::Vec2 body = player()->m_pSprite->getPosition();
    EXPECT_EQ(body.x, 100);
    EXPECT_NEAR(body.y, 300 + 5, 0.5) << "one frame of climbing after the finger's move";
    platform().touchMoved({500, 200});
    step(10);
    EXPECT_EQ(player()->m_pSprite->getPositionX(), 500);
    EXPECT_NEAR(player()->m_pSprite->getPositionY(), 200 + 50, 0.5);
    platform().touchEnded({500, 200});
    // The flight still lasts H / 300 seconds in all.
    platform().advance(3.2 - 42 / 60.0 - 0.05);
    EXPECT_FALSE(player()->m_bWin);
    platform().advance(0.1);
    EXPECT_TRUE(player()->m_bWin);
    EXPECT_EQ(childrenOf<CGameOver>(battle()).size(), 1u);
}

}  // namespace
}  // namespace game::test
