/*
 * Plays battles to their end and checks the result layer that follows: its panel, buttons and
 * score lines, what a win pays, what a revival costs, and how the player leaves. Most tests boot a
 * battle, force the outcome with killPlayer() or winLevel(), fetch the layer with resultLayer()
 * and press its buttons with taps at fixed screen points. Balances and progress are read both from
 * the shared GameData and from the key-value store, so a change that never reaches the store is
 * noticed. Tests that loop over cases reset the director at the end of each round, before the next
 * battle is booted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Config.h"
#include "data/GameText.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/RecordingAudio.h"
#include "game/battle/OverlayTestSupport.h"
#include "menus/GameMapLayer.h"
#include "menus/MoneyLayer.h"

namespace game::test {
namespace {

using engine::MusicState;
using engine::Vec2;

class CGameOverTest : public OverlayTest {
protected:
    // A lone button sits in the middle; a pair sits 120 units to either side of it. All lie 50
    // units below the screen's centre, and the taps depend on these points matching the real
    // layout.
    static constexpr Vec2 kCentreButton{kW / 2, kH / 2 - 50};
    static constexpr Vec2 kBackButton{kW / 2 - 120, kH / 2 - 50};
    static constexpr Vec2 kReliveButton{kW / 2 + 120, kH / 2 - 50};

    /// Kills the plane with `lives` lives and money `money` and diamonds `diamonds` to spend.
    CGameOver* defeat(int lives, int money = 0, int diamonds = 0) {
        // The battle comes first because killPlayer() needs a plane; the balances are in place
        // before the panel comes up.
        bootBattle();
        GameData* data = GameData::shareGameData();
        data->setMoney(money);
        data->setCoin(diamonds);
        killPlayer(lives);
        return resultLayer();
    }

    // The default of -1000 marks a key that was never written, so a missing entry cannot pass for
    // a stored 0 or -1.
    [[nodiscard]] static int stored(const char* key) {
        return engine::KeyValueStore::getInstance().getIntegerForKey(key, -1000);
    }
};

TEST_F(CGameOverTest, PanelFollowsTheOutcomeAndReliveNeedsALifeLeft) {
    struct Case {
        const char* name;
        bool win;
        int livesBefore;
        std::string panel;
        std::vector<ShownButton> buttons;
    };
    const std::vector<Case> cases = {
        {"victory", true, 3, "win.png", {{"continue_1.png", kCentreButton, 1}}},
        {"defeat, last life", false, 1, "fail.png", {{"continue_1.png", kCentreButton, 1}}},
        {"defeat, a life left",
         false,
         2,
         "fail.png",
         {{"back_1.png", kBackButton, 1}, {"relive_1.png", kReliveButton, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bootBattle();
        if (c.win) {
            winLevel();
        } else {
            // The count is taken before the hit, which costs one life: 2 leaves 1 and offers
            // relive, while 1 leaves 0 and offers only continue.
            killPlayer(c.livesBefore);
        }
        CGameOver* result = resultLayer();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getLocalZOrder(), 20);
        EXPECT_EQ(result->getTag(), engine::kInvalidTag);
        EXPECT_EQ(picturesOf(result), std::vector<std::string>{c.panel});
        EXPECT_EQ(childrenOf<engine::Sprite>(result).front()->getPosition(), Vec2(kW / 2, kH / 2));
        EXPECT_EQ(buttonsOf(result), c.buttons);
        engine::Director::getInstance().reset();
    }
}

// The text of the result layer's score line `line` (0 the score, 1 the best), or "" for none.
std::string scoreLine(const CGameOver* result, int line) {
    // The cast gives null both for a missing child and for one that is not a label, so either case
    // yields "". The defeat case relies on this to show that there is no best line.
    const auto* label =
        dynamic_cast<engine::LabelTTF*>(result->getChildByTag(CGameOver::kScoreLineTag + line));
    return label != nullptr ? label->getString() : "";
}

TEST_F(CGameOverTest, PanelsShowTheScoreAndTheVictoryTheLevelsBest) {
    struct Case {
        const char* name;
        bool win;
        int bestBefore;  // -1: none stored
        int score;
        std::string best;
        int stored;
    };
    // A best must be beaten to count as new: 1200 against a stored 1200 still reads "best 1,200".
    // A defeat writes nothing, so its key keeps the -1000 default of stored().
    const std::vector<Case> cases = {
        {"first win", true, -1, 12340, "new best!", 12340},
        {"a better win", true, 500, 1200, "new best!", 1200},
        {"a worse win", true, 20000, 1200, "best 20,000", 20000},
        {"an equal win", true, 1200, 1200, "best 1,200", 1200},
        {"a defeat keeps no best", false, -1, 800, "", -1000},
    };
    // Each case plays under its own level number, so the bests land in the keys best0 to best4 and
    // one case's record cannot count in the next.
    int level = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bootBattle();
        GameData* data = GameData::shareGameData();
        data->m_iCurLevel = level;
        // Seeds the earlier best; for -1 nothing is written, so the key stays absent.
        if (c.bestBefore >= 0) data->recordScore(level, c.bestBefore);
        player()->m_iScore = c.score;
        if (c.win) {
            winLevel();
        } else {
            killPlayer(1);
        }
        CGameOver* result = resultLayer();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(scoreLine(result, 0), "score " + GameText::groupedNumber(c.score));
        EXPECT_EQ(scoreLine(result, 1), c.best);
        EXPECT_EQ(stored(("best" + std::to_string(level)).c_str()), c.stored);
        engine::Director::getInstance().reset();
        ++level;
    }
}

TEST_F(CGameOverTest, PausesGameMusicAndEffectsAfterThePanel) {
    bootBattle();
    // With audio off the defeat music is still started, as the first expected call below shows.
    Config::sharedConfig()->updateAudioState(false);
    // Drops the calls made while booting and switching audio off, so the list begins with the
    // plane's death.
    audio().clearCalls();
    killPlayer(1);

    EXPECT_TRUE(isGamePaused());
    // The defeat music started by the dying plane is paused at once.
    EXPECT_EQ(audio().getMusicFile(), "Music/GameOver.mp3");
    EXPECT_EQ(audio().getMusicState(), MusicState::Paused);
    EXPECT_TRUE(audio().areEffectsPaused());
    std::vector<std::string> ops;
    for (const auto& call : audio().getCalls()) {
        // Sound effects played on the way are left out; what counts is the order of the rest: the
        // defeat track starts, then music and effects are paused.
        if (call.op != "playEffect") ops.push_back(call.op);
    }
    EXPECT_EQ(ops, (std::vector<std::string>{"playBackgroundMusic", "pauseBackgroundMusic",
                                             "pauseAllEffects"}));
}

TEST_F(CGameOverTest, AWinGivesASmallPlaneAndOpensTheNextLevelOnlyFromTheHighest) {
    struct Case {
        int current;
        int highest;
        int highestAfter;
    };
    // Winning the highest open level opens one more (3 of 3 gives 4), and winning a lower one
    // opens none (3 of 6 stays 6). Level 14 is the ceiling: 14 of 14 stays 14.
    const std::vector<Case> cases = {{3, 3, 4}, {3, 6, 6}, {14, 14, 14}, {0, 1, 1}, {1, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.current << " of " << c.highest);
        bootBattle(c.current);
        GameData* data = GameData::shareGameData();
        data->setMapMaxLevel(c.highest);
        // Taken after the boot and compared as differences, because earlier rounds may already
        // have added planes.
        const int smallPlanes = data->m_iSmallPlane;
        const int money = data->m_iMoney;
        const int diamonds = data->m_iCoin;
        winLevel();
        ASSERT_NE(resultLayer(), nullptr);
        EXPECT_EQ(data->m_iMaxLevel, c.highestAfter);
        EXPECT_EQ(data->m_iSmallPlane, smallPlanes + 1);
        // A win by itself pays neither money nor diamonds.
        EXPECT_EQ(data->m_iMoney, money);
        EXPECT_EQ(data->m_iCoin, diamonds);
        // Both are stored at once.
        EXPECT_EQ(stored("maplevel"), c.highestAfter);
        EXPECT_EQ(stored("smallplane"), smallPlanes + 1);
        engine::Director::getInstance().reset();
    }
}

TEST_F(CGameOverTest, EveryWinAddsExactlyOneSmallPlaneAlsoForALevelWonBefore) {
    GameData* data = nullptr;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        bootBattle(2);
        data = GameData::shareGameData();
        // Only the first round clears the count. Later rounds must carry the total across the
        // director's reset, which is why the expected count equals the round number.
        if (round == 1) data->setSmallPlane(0);
        winLevel();
        EXPECT_EQ(data->m_iSmallPlane, round);
        engine::Director::getInstance().reset();
    }
    // Winning level 2 again opens nothing further, so three wins still leave the highest level at
    // 3.
    EXPECT_EQ(data->m_iMaxLevel, 3);
}

TEST_F(CGameOverTest, ReliveSpendsMoneyFirstThenDiamondsElseOpensTheShop) {
    struct Case {
        int money;
        int diamonds;
        int moneyAfter;
        int diamondsAfter;
        bool revived;
    };
    // The rows bracket the price of 200 money or 50 diamonds. With 199 and 50 the diamonds pay and
    // the money is untouched; with 500 and 500 only money is spent, leaving 300; with 199 and 49
    // neither suffices and the two are not combined.
    const std::vector<Case> cases = {
        {200, 0, 0, 0, true},      {199, 50, 199, 0, true}, {500, 500, 300, 500, true},
        {199, 49, 199, 49, false}, {0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.money << " money, " << c.diamonds << " diamonds");
        CGameOver* result = defeat(3, c.money, c.diamonds);
        ASSERT_NE(result, nullptr);
        platform().tap(kReliveButton);

        GameData* data = GameData::shareGameData();
        EXPECT_EQ(data->m_iMoney, c.moneyAfter);
        EXPECT_EQ(data->m_iCoin, c.diamondsAfter);
        EXPECT_EQ(stored("money"), c.moneyAfter);
        EXPECT_EQ(stored("coin"), c.diamondsAfter);
        // The hit took the third life; neither the revival nor the shop takes another.
        EXPECT_EQ(player()->m_iLives, 2);
        const std::vector<MoneyLayer*> shops = childrenOf<MoneyLayer>(battle());
        if (c.revived) {
            EXPECT_TRUE(childrenOf<CGameOver>(battle()).empty());
            EXPECT_TRUE(shops.empty());
            EXPECT_FALSE(isGamePaused());
        } else {
            // The result layer stays under the shop and the game stays paused.
            EXPECT_EQ(childrenOf<CGameOver>(battle()).size(), 1u);
            ASSERT_EQ(shops.size(), 1u);
            // One above the result layer's 20, so the shop is drawn over it.
            EXPECT_EQ(shops[0]->getLocalZOrder(), 21);
            EXPECT_TRUE(isGamePaused());
            EXPECT_FALSE(player()->m_pSprite->isVisible());
        }
        engine::Director::getInstance().reset();
    }
}

TEST_F(CGameOverTest, ARevivalPutsThePlaneBackIntoPlay) {
    CGameOver* result = defeat(2, 1000, 0);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(player()->isTouchEnabled());
    player()->m_bWin = true;  // a stale flag must not survive the revival
    audio().clearCalls();
    platform().tap(kReliveButton);

    CPlayerSprite* plane = player();
    // Left set, the flag would make the next battle frame raise a result layer, which is exactly
    // how winLevel() works.
    EXPECT_FALSE(plane->m_bWin);
    EXPECT_FALSE(plane->m_bRemoved);
    EXPECT_TRUE(plane->m_pSprite->isVisible());
    EXPECT_EQ(plane->m_iHp, plane->m_iMaxHp);
    EXPECT_EQ(plane->m_iLives, 1);
    EXPECT_TRUE(plane->isTouchEnabled());
    EXPECT_EQ(audio().getMusicState(), MusicState::Playing);
    // Resuming alone would not do: the defeat had replaced the stage track with its own, so the
    // revival has to start the stage track again.
    EXPECT_EQ(audio().getMusicFile(), "Music/Stage1.mp3");
    EXPECT_FALSE(audio().areEffectsPaused());

    // The battle goes on: the plane fires and follows the finger.
    step(15);
    EXPECT_FALSE(liveBullets(bullets()).empty());
    platform().touchBegan({300, 300});
    platform().touchMoved({200, 350});
    platform().touchEnded({200, 350});
    step();
    EXPECT_EQ(plane->m_pSprite->getPosition(), Vec2(200, 350));
}

TEST_F(CGameOverTest, AfterShoppingReliveCanBePressedAgain) {
    defeat(2, 0, 0);
    // With both balances at 0 this press can only open the shop.
    platform().tap(kReliveButton);
    std::vector<MoneyLayer*> shops = childrenOf<MoneyLayer>(battle());
    ASSERT_EQ(shops.size(), 1u);
    // The shop sells nothing; the balances come from elsewhere.
    GameData::shareGameData()->setCoin(50);
    // Closes the shop through its own handler, which leaves the result layer beneath it ready for
    // another tap.
    shops[0]->toMainLayer(nullptr);
    EXPECT_TRUE(childrenOf<MoneyLayer>(battle()).empty());

    // The balance is looked at on each press, not when the panel is raised, so the 50 diamonds set
    // since then now pay for the revival.
    platform().tap(kReliveButton);
    EXPECT_EQ(GameData::shareGameData()->m_iCoin, 0);
    EXPECT_TRUE(childrenOf<CGameOver>(battle()).empty());
    EXPECT_TRUE(player()->m_pSprite->isVisible());
}

TEST_F(CGameOverTest, EveryWayOutReachesTheLevelMapWithTheTitleMusicEvenWithAudioOff) {
    struct Case {
        const char* name;
        bool win;
        int livesBefore;
        Vec2 button;
    };
    const std::vector<Case> cases = {
        {"victory, continue", true, 3, kCentreButton},
        {"defeat, continue", false, 1, kCentreButton},
        {"defeat, back", false, 3, kBackButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stage music plays; then the music is switched off.
        Config::sharedConfig()->updateAudioState(true);
        bootBattle();
        ASSERT_EQ(audio().getMusicFile(), "Music/Stage1.mp3");
        Config::sharedConfig()->updateAudioState(false);
        if (c.win) {
            winLevel();
        } else {
            killPlayer(c.livesBefore);
        }
        ASSERT_NE(resultLayer(), nullptr);
        // Taken once the battle is over, to show that leaving neither costs nor pays money.
        const int money = GameData::shareGameData()->m_iMoney;
        platform().tap(c.button);
        // The tap itself must end the pause and remove the layer. Both are checked before the
        // scene switch finishes, while the battle is still there to be searched; afterwards its
        // player pointer is null.
        EXPECT_FALSE(isGamePaused());
        EXPECT_TRUE(childrenOf<CGameOver>(battle()).empty());
        finishSceneSwitch();

        EXPECT_NE(runningScreen<GameMapLayer>(), nullptr);
        EXPECT_EQ(audio().getMusicFile(), "Music/Title.mp3");
        EXPECT_EQ(audio().getMusicState(), MusicState::Playing);
        EXPECT_TRUE(audio().isMusicLooping());
        EXPECT_FALSE(audio().areEffectsPaused());
        EXPECT_EQ(GameData::shareGameData()->m_iMoney, money);
        EXPECT_EQ(CGameManager::m_pPlayer, nullptr);
        engine::Director::getInstance().reset();
    }
}

TEST_F(CGameOverTest, OutsideABattleItOffersOnlyTheWayBack) {
    // Starts the game without a battle, so the layer has no plane or outcome to go by and falls
    // back to the defeat panel with a single button.
    launch({kW, kH});
    CGameOver* result = CGameOver::create();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(picturesOf(result), std::vector<std::string>{"fail.png"});
    EXPECT_EQ(buttonsOf(result), (std::vector<ShownButton>{{"continue_1.png", kCentreButton, 1}}));
    const int money = GameData::shareGameData()->m_iMoney;
    // The layer was not put on a scene here, so the handler is called directly instead of through
    // a tap.
    result->nextCallback(nullptr);
    EXPECT_EQ(GameData::shareGameData()->m_iMoney, money);
}

}  // namespace
}  // namespace game::test
