/*
 * Moves game-wide state off its defaults, runs the shared engine reset once and reads each value
 * back through the same accessors.
 */
#include <gtest/gtest.h>

#include "battle/CFirstBattleHint.h"
#include "battle/VisualEffects.h"
#include "game/GameTestSupport.h"

namespace game::test {
namespace {

using ProcessResetTest = GameTest;

// Nothing in the tests names the game's singletons or switches: the one reset finds them all.
TEST_F(ProcessResetTest, TheOneResetPutsBackTheGamesSingletonsAndSwitches) {
    // Each value set here must differ from the one expected after the reset, such as level 5
    // against 0, or its check would pass with no reset at all.
    GameData::shareGameData()->m_iCurLevel = 5;  // kept in memory only
    Config::sharedConfig()->updateAudioState(false);
    GameText::setLanguage(Language::Chinese);
    MoneyLayer::setStoreAvailable(true);
    VisualEffects::setEnabled(false);
    CFirstBattleHint::setDesktopControls(true);
    int fakeScreens = 0;
    // The lambda holds a reference to a local, so it must not be called once this test returns.
    ScreenRegistry::setFactory(ScreenRegistry::kFirstScene, [&fakeScreens] {
        ++fakeScreens;
        return nullptr;
    });

    engine::test::resetSingletons();
    // Set before the game's data is next asked for, so that loading finds the assets.
    engine::FileUtils::getInstance().setResourceRoot(WINGFIRE_ASSET_DIR);

    EXPECT_EQ(GameData::shareGameData()->m_iCurLevel, 0) << "the game's data was not loaded anew";
    EXPECT_TRUE(Config::sharedConfig()->getAudioState());
    EXPECT_EQ(GameText::language(), Language::English);
    EXPECT_FALSE(MoneyLayer::isStoreAvailable());
    EXPECT_TRUE(VisualEffects::isEnabled());
    EXPECT_FALSE(CFirstBattleHint::hasDesktopControls());
    // The fake factory returns null, so a non-null screen must come from another one.
    EXPECT_NE(ScreenRegistry::createScreen(ScreenRegistry::kFirstScene), nullptr);
    EXPECT_EQ(fakeScreens, 0) << "a test's screen factory outlived the reset";
}

}  // namespace
}  // namespace game::test
