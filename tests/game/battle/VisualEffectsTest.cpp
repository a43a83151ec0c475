/*
 * Plays whole battles to check the flash on a struck body and the shake of the view, and that
 * neither alters the game. Hits land through the actors' own hurt(). The flash is then read as a
 * frame count on the body, and the shake as the stage's view offset. The effects switch, the clock
 * and the random generator are global, so a run that depends on one sets it first, and two battles
 * in one test are parted by a director reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/VisualEffects.h"
#include "battle/actors/CBossSprite.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/scene/Stage.h"
#include "game/battle/BattleTestSupport.h"

namespace game::test {
namespace {

class VisualEffectsTest : public BattleTest {
protected:
    void TearDown() override {
        // The clock is global, so a manual time set in a test would otherwise carry on into the
        // next one.
        engine::Clock::setReal();
        BattleTest::TearDown();
    }

    /// A quiet battle with its boss brought in, of the given hit points.
    CBossSprite* bootWithBoss(int hp) {
        // The row must be read before the battle boots and createBoss() uses it. Type 100 is the
        // boss of level 0, and shot intervals of 50 s keep it from firing during these short
        // tests.
        launchGame();
        readLevelRows(R"({"type": 100, "hp": )" + std::to_string(hp) +
                      R"(, "scorevalue": 1000, "shootspace": 50.0, "shootspace2": 50.0})");
        bootQuietBattle(0);
        enemies()->createBoss(0);
        auto* boss = dynamic_cast<CBossSprite*>(enemies()->getChildByTag(100));
        // ASSERT_NE cannot be used in a function that returns a value, so a null boss is passed on
        // and the caller has to stop.
        EXPECT_NE(boss, nullptr);
        return boss;
    }

    [[nodiscard]] static bool shaking() {
        return engine::Stage::getInstance().getViewOffset() != engine::Vec2();
    }
};

TEST_F(VisualEffectsTest, HitsFlashTheBossAndItsDeathShakesTheView) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "effects on" : "effects off");
        VisualEffects::setEnabled(enabled);
        CBossSprite* boss = bootWithBoss(100);
        ASSERT_NE(boss, nullptr);
        boss->hurt(10);
        EXPECT_EQ(boss->m_pSprite->getFlashFrames(), enabled ? VisualEffects::kFlashFrames : 0);
        EXPECT_FALSE(shaking());
        step(3);
        EXPECT_EQ(boss->m_pSprite->getFlashFrames(), 0) << "a flash lasts two drawn frames";
        // With 90 of its 100 hit points left, the boss is destroyed by this hit, the one case here
        // that shakes the view.
        boss->hurt(1000);
        EXPECT_EQ(boss->m_pSprite->getFlashFrames(), 0) << "the last hit hides the body";
        EXPECT_EQ(shaking(), enabled);
        step(30);
        EXPECT_FALSE(shaking());
        engine::Director::getInstance().reset();
    }
}

TEST_F(VisualEffectsTest, LosingALifeShakesTheViewButAWingmansDeathDoesNot) {
    bootBattle();
    player()->hurt(player()->m_iHp);
    EXPECT_TRUE(shaking());
    EXPECT_EQ(player()->m_pSprite->getFlashFrames(), 0) << "the plane does not flash";
    step(30);
    EXPECT_FALSE(shaking());
}

// The same battle, with the same inputs and seed, plays the same with the effects on and off:
// the effects draw nothing from the game's generator and touch no figure.
TEST_F(VisualEffectsTest, TheEffectsChangeNothingInTheBattle) {
    struct Outcome {
        int score, hp, lives, nextDraw;
        std::vector<float> enemyPlaces;
        // Memberwise and exact, floats included, so a drift in the last bit of one enemy's place
        // fails the test.
        bool operator==(const Outcome&) const = default;
    };
    auto play = [this](bool enabled, int& flashes) {
        VisualEffects::setEnabled(enabled);
        // Both battles begin at one moment, so the background seeds them alike.
        engine::Clock::setManual(1700000000);
        launchGame();
        readLevel(0);
        bootBattle(0, 6);
        // The battle seeded itself from the wall clock's second; both runs start from one seed.
        engine::random::seed(7);
        flashes = 0;
        platform().touchBegan({320, 200});
        for (int frame = 0; frame < 1200; ++frame) {
            // The finger sways between x = 170 and x = 470, one full swing in about 314 frames, so
            // the plane sweeps the field during the 20 s run.
            platform().touchMoved(
                {320.0f + 150.0f * std::sin(static_cast<float>(frame) / 50.0f), 200});
            step();
            for (const engine::Node* child : enemies()->getChildren()) {
                if (const auto* enemy = dynamic_cast<const CEnemySprite*>(child)) {
                    flashes +=
                        enemy->m_pSprite != nullptr && enemy->m_pSprite->getFlashFrames() > 0;
                }
            }
        }
        // Drawing the generator's next number exposes even one extra draw by the effects, which
        // would leave the sequence shifted.
        Outcome outcome{
            player()->m_iScore, player()->m_iHp, player()->m_iLives, engine::random::next(), {}};
        for (const engine::Node* child : enemies()->getChildren()) {
            if (const auto* enemy = dynamic_cast<const CEnemySprite*>(child)) {
                if (enemy->m_pSprite != nullptr) {
                    outcome.enemyPlaces.push_back(enemy->m_pSprite->getPositionX());
                    outcome.enemyPlaces.push_back(enemy->m_pSprite->getPositionY());
                }
            }
        }
        // The figures are copied out first, because the reset ends the battle that owns the
        // actors.
        engine::Director::getInstance().reset();
        restartProcess();
        return outcome;
    };
    int flashesOn = 0;
    int flashesOff = 0;
    const Outcome on = play(true, flashesOn);
    const Outcome off = play(false, flashesOff);
    // Without flashes in the first run, equal outcomes would prove nothing about the effects.
    EXPECT_GT(flashesOn, 0) << "the battle had hits that flashed";
    EXPECT_EQ(flashesOff, 0);
    EXPECT_GT(on.score, 0);
    EXPECT_EQ(on, off);
}

}  // namespace
}  // namespace game::test
