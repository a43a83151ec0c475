#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "Autopilot.h"
#include "battle/CGameManager.h"
#include "battle/CGameOver.h"
#include "battle/actors/CPlayerSprite.h"
#include "engine/core/Clock.h"
#include "engine/input/EventDispatcher.h"
#include "game/GameTestSupport.h"
#include "menus/MoneyLayer.h"

namespace wingfire::autopilot {
namespace {

// The game booted headless as in the program, flown by the autopilot whose touches go through
// the touch dispatcher before each frame, and nothing else.
class AutopilotTest : public game::test::GameTest {
protected:
    void TearDown() override {
        // fly leaves the clock on manual, and the setting is global, so it is undone here or later
        // tests would run on it.
        engine::Clock::setReal();
        GameTest::TearDown();
    }

    // Another run of the program on a new profile.
    void restartOnANewProfile() {
        // Called by hand in the middle of a test, with SetUp to match below, so the framework's
        // own closing TearDown still finds a fixture that is set up.
        TearDown();
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(writablePath(""), error)) {
            // The files go while the game is down, between TearDown and SetUp, so the next start
            // finds nothing saved. Errors land in the error code and do not stop the test.
            std::filesystem::remove_all(entry.path(), error);
        }
        SetUp();
    }

    // `meddle`, when given, runs before each frame once the battle has begun.
    BattleReport fly(AutopilotGoal goal, double clock, int maxFrames = 60 * 400,
                     const std::function<void()>& meddle = {}) {
        engine::Clock::setManual(clock);
        launch({640, 960});
        Autopilot pilot(goal);
        engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
        for (int frame = 0; frame < maxFrames && !pilot.isDone(); ++frame) {
            if (meddle && pilot.getBattleStartFrame()) meddle();
            for (const InputEvent& event : pilot.think(static_cast<std::uint64_t>(frame))) {
                // The pilot only presses, drags and lets go.
                const std::optional<engine::TouchPhase> phase = touchPhaseOf(event.kind);
                if (phase && *phase != engine::TouchPhase::Cancelled) {
                    dispatcher.dispatchTouch(*phase, 0, event.point);
                } else {
                    ADD_FAILURE() << "the pilot sent " << inputKindName(event.kind);
                }
            }
            platform().step();
        }
        return pilot.getReport();
    }
};

TEST_F(AutopilotTest, WinsTheFirstLevelThroughTheMenusInMostRuns) {
    int wins = 0;
    // The starts lie 86413 s apart, a day and 13 seconds, so each run has a different date and
    // time of day.
    for (double clock : {1700000000.0, 1700086413.0, 1700172826.0}) {
        SCOPED_TRACE(clock);
        restartOnANewProfile();
        const BattleReport report = fly({}, clock);
        ASSERT_TRUE(report.finished);
        EXPECT_EQ(report.failure, "");
        EXPECT_EQ(report.level, 0);
        EXPECT_EQ(report.plane, 1);
        EXPECT_GT(report.battleSeconds, 100) << "the boss comes after 100 s";
        // A lost battle is allowed here and is judged by the count of wins at the end, so the
        // reward is checked for won runs alone.
        if (report.won) {
            ++wins;
            EXPECT_GT(report.hp, 0);
            EXPECT_GT(report.score, 0);
            // A win's reward: one more wingman call, after the calls spent.
            EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("smallplane", -1),
                      3 - report.wingmanCalls + 1);
        }
    }
    EXPECT_GE(wins, 2);
}

TEST_F(AutopilotTest, SaysWhyItCannotPlayALockedLevelOrAPlaneNotOwned) {
    struct Case {
        AutopilotGoal goal;
        const char* failure;
    };
    AutopilotGoal locked;
    locked.level = 9;
    AutopilotGoal notOwned;
    notOwned.plane = 4;
    for (const Case& c : {Case{locked, "level 9 is locked (the highest open is 1)"},
                          Case{notOwned, "plane 4 is not owned"}}) {
        SCOPED_TRACE(c.failure);
        restartOnANewProfile();
        // 60 * 60 frames are one minute of play, enough for a pilot that must give up in the
        // menus.
        const BattleReport report = fly(c.goal, 1700000000.0, 60 * 60);
        EXPECT_TRUE(report.finished);
        EXPECT_FALSE(report.won);
        EXPECT_EQ(report.failure, c.failure);
        EXPECT_EQ(CGameManager::m_pPlayer, nullptr) << "no battle was started";
    }
}

TEST_F(AutopilotTest, TheBattleTimeLimitHoldsOnAResultScreenThatDoesNotLetGo) {
    // The plane goes down with money for a revival, and the coin shop stands over the result
    // screen: the pilot's presses of relive never take.
    AutopilotGoal goal;
    goal.maxBattleSeconds = 20;
    bool meddled = false;
    const BattleReport report = fly(goal, 1700000000.0, 60 * 60, [&] {
        CPlayerSprite* player = CGameManager::m_pPlayer;
        if (meddled || player == nullptr) return;
        // The callback runs before each battle frame, so the flag makes the change happen once, in
        // the first frame that has a player.
        meddled = true;
        GameData::shareGameData()->setMoney(1000);
        player->m_iLives = 3;
        // The damage equals all the hit points the plane has left, so this one hit brings it down.
        player->hurt(player->m_iHp);
        if (engine::Node* battle = player->getParent()) {
            battle->addChild(MoneyLayer::create(), CGameOver::kShopZOrder);
        }
    });
    ASSERT_TRUE(meddled);
    // The time limit is 20 s and the flight is cut off at 3600 frames, 60 s, so a limit that did
    // not hold shows as an unfinished report.
    ASSERT_TRUE(report.finished) << "the pilot was still pressing relive after 60 s";
    EXPECT_TRUE(report.timedOut);
    EXPECT_FALSE(report.won);
    EXPECT_NEAR(report.battleSeconds, 20, 0.1);
}

}  // namespace
}  // namespace wingfire::autopilot
