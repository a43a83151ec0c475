/*
 * Checks that leaving the game during a battle opens the pause layer exactly once, and that a
 * result screen or a menu is left as it is. Both ways of leaving, the background and a lost focus,
 * run through one shared check that takes the leaving step as a function.
 */
#include <gtest/gtest.h>

#include <functional>

#include "battle/CGameMessage.h"
#include "battle/PauseLayer.h"
#include "engine/app/Director.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemToggle.h"
#include "game/battle/OverlayTestSupport.h"

namespace game::test {
namespace {

class BackgroundPauseTest : public OverlayTest {
protected:
    engine::MenuItemToggle* pauseButton() {
        // The menu is found by its tag and the toggle is its first child. A wrong type at either
        // step gives null, which the caller asserts on.
        auto* menu = dynamic_cast<engine::Menu*>(
            CGameManager::m_pGameMessage->getChildByTag(CGameMessage::kPauseMenuTag));
        return menu == nullptr ? nullptr
                               : dynamic_cast<engine::MenuItemToggle*>(menu->getChildren().front());
    }

    // Leaving a running battle presses its pause button: the player comes back to the pause
    // layer, with the music and effects standing still, and a second trip adds nothing.
    void expectLeavingPauses(const std::function<void()>& leave) {
        bootBattle();
        step(5);
        engine::MenuItemToggle* button = pauseButton();
        ASSERT_NE(button, nullptr);
        // Kept to compare with later: a changed index shows that the toggle itself turned, not
        // only that the game paused.
        const std::size_t look = button->getSelectedIndex();
        leave();
        EXPECT_TRUE(engine::Director::getInstance().isAnimating());
        EXPECT_TRUE(isGamePaused());
        EXPECT_EQ(childrenOf<PauseLayer>(battle()).size(), 1u);
        EXPECT_NE(button->getSelectedIndex(), look) << "the button turned as on a tap";
        EXPECT_EQ(audio().getMusicState(), engine::MusicState::Paused);
        EXPECT_TRUE(audio().areEffectsPaused());
        step(10);
        // The battle is already paused here, so this trip must neither resume it nor stack a
        // second layer.
        leave();
        EXPECT_TRUE(isGamePaused());
        EXPECT_EQ(childrenOf<PauseLayer>(battle()).size(), 1u);
    }
};

TEST_F(BackgroundPauseTest, GoingToTheBackgroundOpensThePauseLayer) {
    expectLeavingPauses([this] {
        platform().enterBackground();
        EXPECT_FALSE(engine::Director::getInstance().isAnimating());
        platform().enterForeground();
    });
}

TEST_F(BackgroundPauseTest, LosingTheFocusOpensThePauseLayer) {
    // Unlike the background, this call is not paired with a return, so the pause must come from
    // the loss of focus alone.
    expectLeavingPauses([this] { app().applicationDidLoseFocus(); });
}

TEST_F(BackgroundPauseTest, LeavesTheResultScreenAlone) {
    bootBattle();
    step(5);
    killPlayer(1);
    ASSERT_NE(resultLayer(), nullptr);
    platform().enterBackground();
    platform().enterForeground();
    EXPECT_TRUE(childrenOf<PauseLayer>(battle()).empty());
}

TEST_F(BackgroundPauseTest, LeavesTheMenusAlone) {
    launch();
    // The logo takes 1 s and its fade 0.5 s, which leaves half a second to spare.
    platform().advance(2.0);  // past the logo, onto the start menu
    platform().enterBackground();
    platform().enterForeground();
    app().applicationDidLoseFocus();
    EXPECT_FALSE(isGamePaused());
    // Without a running battle the call reports false.
    EXPECT_FALSE(CGameMessage::pauseRunningBattle());
}

}  // namespace
}  // namespace game::test
