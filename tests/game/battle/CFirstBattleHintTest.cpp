/*
 * Drives the one-time hint of a profile's first battle through real boots, touches and time steps.
 * The hint is looked up afresh in the battle layer after each change, since the node itself goes
 * away, while the "hint" key in the key-value store is what outlives a restart. The tests cover
 * the timed fade, removal by moving the plane, the desktop wording and a profile that already has
 * progress.
 */
#include <gtest/gtest.h>

#include "battle/CFirstBattleHint.h"
#include "data/GameText.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/LabelTTF.h"
#include "game/battle/BattleTestSupport.h"

namespace game::test {
namespace {

class CFirstBattleHintTest : public BattleTest {
protected:
    [[nodiscard]] engine::LabelTTF* hint() const {
        return dynamic_cast<engine::LabelTTF*>(battle()->getChildByTag(CFirstBattleHint::kTag));
    }
    [[nodiscard]] static int storedHint() {
        // The default of -1 tells a key that was never written from a stored value.
        return engine::KeyValueStore::getInstance().getIntegerForKey("hint", -1);
    }
};

TEST_F(CFirstBattleHintTest, TheFirstBattleOfANewProfileShowsItOnceForAFewSeconds) {
    bootBattle();
    ASSERT_NE(hint(), nullptr);
    EXPECT_EQ(hint()->getString(), GameText::get(TextId::HintTouch));
    EXPECT_EQ(hint()->getLocalZOrder(), CFirstBattleHint::kZOrder);
    EXPECT_EQ(storedHint(), 1);
    platform().advance(CFirstBattleHint::kShownSeconds);
    ASSERT_NE(hint(), nullptr);
    // The extra 0.1 s carries the clock past the end of the fade, so the check does not hang on
    // the exact frame of removal.
    platform().advance(CFirstBattleHint::kFadeSeconds + 0.1);
    EXPECT_EQ(hint(), nullptr);

    // Never again on this profile, not even after a restart.
    engine::Director::getInstance().reset();
    restartProcess();
    bootBattle();
    EXPECT_EQ(hint(), nullptr);
}

TEST_F(CFirstBattleHintTest, ThePlanesFirstMoveTakesItAwayAndTheHintTakesNoTouch) {
    bootBattle();
    ASSERT_NE(hint(), nullptr);
    const engine::Vec2 start = player()->m_pSprite->getPosition();
    // A press on the hint itself reaches the plane.
    const engine::Vec2 at = hint()->getPosition();
    platform().touchBegan(at);
    step();
    ASSERT_NE(hint(), nullptr);
    platform().touchMoved(at + engine::Vec2(40, 20));
    step();
    EXPECT_EQ(hint(), nullptr);
    EXPECT_NE(player()->m_pSprite->getPosition(), start);
    platform().touchEnded(at + engine::Vec2(40, 20));
    step();
}

TEST_F(CFirstBattleHintTest, TheDesktopHintNamesTheMouseKeysAndGamepad) {
    CFirstBattleHint::setDesktopControls(true);
    bootBattle();
    ASSERT_NE(hint(), nullptr);
    EXPECT_EQ(hint()->getString(), GameText::get(TextId::HintDesktop));
}

TEST_F(CFirstBattleHintTest, AProfileThatHasWonALevelIsNotShownIt) {
    launchGame();
    // The progress has to be in place before the battle boots, because the hint is decided by
    // then.
    GameData::shareGameData()->setMapMaxLevel(3);
    bootBattle();
    EXPECT_EQ(hint(), nullptr);
    EXPECT_EQ(storedHint(), -1);
}

}  // namespace
}  // namespace game::test
