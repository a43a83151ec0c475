/*
 * Checks that the native entry points create, replace and release the one application object, and
 * that this object can boot the game.
 */
#include <gtest/gtest.h>

#include "NativeEntry.h"
#include "game/GameTestSupport.h"
#include "menus/MoneyLayer.h"

namespace game::test {
namespace {

class NativeEntryTest : public GameTest {
protected:
    void TearDown() override {
        // Also runs after a test that has already shut down, so a second shutdown must be
        // harmless.
        onNativeShutdown();
        GameTest::TearDown();
    }
};

TEST_F(NativeEntryTest, InitialisingKeepsOneApplicationAndReplacesAnEarlierOne) {
    EXPECT_EQ(nativeApplication(), nullptr);
    onNativeInit();
    GameApplication* first = nativeApplication();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(engine::Application::getInstance(), first);
    // The phone's app sells the coin shop's packages itself.
    EXPECT_TRUE(MoneyLayer::isStoreAvailable());

    onNativeInit();
    // Not compared with `first`, whose object has been replaced and whose address could be reused.
    ASSERT_NE(nativeApplication(), nullptr);
    EXPECT_EQ(engine::Application::getInstance(), nativeApplication());

    onNativeShutdown();
    EXPECT_EQ(nativeApplication(), nullptr);
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
}

TEST_F(NativeEntryTest, TheKeptApplicationBootsTheGame) {
    onNativeInit();
    engine::HeadlessPlatform headless({720, 1280});
    ASSERT_TRUE(headless.launch(*nativeApplication()));
    // The 720-pixel frame maps to a width of 640 game units.
    EXPECT_FLOAT_EQ(engine::Director::getInstance().getWinSize().width, 640.0f);
    EXPECT_NE(engine::Director::getInstance().getRunningScene(), nullptr);
}

}  // namespace
}  // namespace game::test
