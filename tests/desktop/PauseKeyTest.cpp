/*
 * Presses the pause key in three situations and checks its return value against what happens to
 * the game. During a battle it opens the pause panel and the next press closes it, while on the
 * result screen and outside a battle it returns false and changes nothing.
 */
#include <gtest/gtest.h>

#include "PauseKey.h"
#include "battle/PauseLayer.h"
#include "game/battle/OverlayTestSupport.h"

namespace game::test {
namespace {

class PauseKeyTest : public OverlayTest {};

TEST_F(PauseKeyTest, PausesAndResumesTheBattleThroughItsButtons) {
    bootBattle();
    step(5);
    ASSERT_TRUE(wingfire::pressPauseKey());
    EXPECT_TRUE(isGamePaused());
    EXPECT_EQ(childrenOf<PauseLayer>(battle()).size(), 1u);
    // The pause button's own work: the music and the effects stand paused too.
    EXPECT_EQ(audio().getMusicState(), engine::MusicState::Paused);
    EXPECT_TRUE(audio().areEffectsPaused());

    ASSERT_TRUE(wingfire::pressPauseKey());
    EXPECT_FALSE(isGamePaused());
    EXPECT_TRUE(childrenOf<PauseLayer>(battle()).empty());
    EXPECT_EQ(audio().getMusicState(), engine::MusicState::Playing);
    const float before = backgroundY();
    step(3);
    EXPECT_NE(backgroundY(), before) << "the battle runs again";

    // Again and again: one panel at a time, never stacked.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(wingfire::pressPauseKey());
        EXPECT_EQ(childrenOf<PauseLayer>(battle()).size(), 1u);
        ASSERT_TRUE(wingfire::pressPauseKey());
        EXPECT_TRUE(childrenOf<PauseLayer>(battle()).empty());
    }
}

TEST_F(PauseKeyTest, LeavesTheResultScreenAndTheMenusAlone) {
    bootBattle();
    step(5);
    killPlayer(1);
    ASSERT_NE(resultLayer(), nullptr);
    ASSERT_TRUE(isGamePaused());
    // The game is paused here without a pause panel, so the key must not take the paused state
    // alone as a reason to resume.
    EXPECT_FALSE(wingfire::pressPauseKey());
    EXPECT_TRUE(childrenOf<PauseLayer>(battle()).empty());
    EXPECT_TRUE(isGamePaused()) << "the result screen still holds the battle";
}

TEST_F(PauseKeyTest, DoesNothingOutsideABattle) {
    launch();
    platform().advance(2.0);  // past the logo, onto the start menu
    EXPECT_FALSE(wingfire::pressPauseKey());
    EXPECT_FALSE(isGamePaused());
}

}  // namespace
}  // namespace game::test
