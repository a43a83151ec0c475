// The keys of the window as the game's screens take them: Escape's back button, the wheel on
// the level map, where the keys' finger goes down, the sound notice.

#include <gtest/gtest.h>

#include <string>

#include "ScreenKeys.h"
#include "battle/CGameManager.h"
#include "battle/PauseLayer.h"
#include "battle/actors/CPlayerSprite.h"
#include "data/GameText.h"
#include "game/battle/OverlayTestSupport.h"
#include "game/menus/MenuTestSupport.h"
#include "menus/GameMapLayer.h"
#include "menus/MoneyLayer.h"
#include "menus/PlaneLayer.h"
#include "menus/ShengJiLayer.h"
#include "menus/StartMenu.h"

namespace game::test {
namespace {

class BackKeyTest : public MenuTest {
protected:
    // The class name of the running scene's first child stands for the screen. With no running
    // scene or no children it gives an empty string, so front() is not reached on an empty list.
    [[nodiscard]] static std::string screenName() {
        engine::Scene* running = engine::Director::getInstance().getRunningScene();
        if (running == nullptr || running->getChildren().empty()) return "";
        return running->getChildren().front()->getClassName();
    }
};

TEST_F(BackKeyTest, EscapeTakesEachMenuBackToTheStartMenu) {
    for (int scene : {CGameEvents::kLevelMap, CGameEvents::kHangar, CGameEvents::kUpgrade}) {
        SCOPED_TRACE(scene);
        bootTo(scene);
        ASSERT_NE(screenName(), "StartMenu");
        // Mid-fade neither screen takes a press.
        EXPECT_TRUE(wingfire::pressBackKey());
        platform().step();  // the switch starts with the next frame
        EXPECT_FALSE(wingfire::pressBackKey()) << "the screen change is under way";
        waitForScreen();
        EXPECT_EQ(screenName(), "StartMenu");
        // The fixture sets up once for the whole test, so the loop rebuilds the game by hand for
        // the next screen. The last SetUp() is matched by the TearDown() that gtest runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(BackKeyTest, EscapeDoesNothingOnTheStartMenu) {
    bootToStartMenu();
    ASSERT_EQ(screenName(), "StartMenu");
    EXPECT_FALSE(wingfire::pressBackKey());
    // Gives a screen change the time to finish, so that one started in spite of the false would
    // show.
    waitForScreen();
    EXPECT_EQ(screenName(), "StartMenu");
}

TEST_F(BackKeyTest, EscapeClosesTheCoinShopBeforeTheScreenUnderIt) {
    bootTo(CGameEvents::kHangar);
    PlaneLayer* hangar = screen<PlaneLayer>();
    ASSERT_NE(hangar, nullptr);
    tap(itemOf(hangar, "add_1.png"));
    ASSERT_EQ(childrenOf<MoneyLayer>(hangar).size(), 1u);
    EXPECT_TRUE(wingfire::pressBackKey());
    // Checked before another frame runs: the shop goes within the press itself, while a change of
    // screen needs waitForScreen().
    EXPECT_TRUE(childrenOf<MoneyLayer>(hangar).empty());
    waitForScreen();
    EXPECT_EQ(screenName(), "PlaneLayer") << "only the shop went";
    EXPECT_TRUE(wingfire::pressBackKey());
    waitForScreen();
    EXPECT_EQ(screenName(), "StartMenu");
}

TEST_F(BackKeyTest, TheWheelScrollsTheLevelMapWithinItsEnds) {
    bootTo(CGameEvents::kLevelMap);
    engine::ScrollView* view = screen<GameMapLayer>()->getMapView();
    // Let the opening scroll to the bottom of the map end.
    for (int i = 0; i < 240 && view->isAutoScrolling(); ++i) platform().step();
    // The resting y is the reference for the steps below. It falls as the map scrolls higher: two
    // levels take it down by 240, so one level is 120 units.
    const float bottom = view->getInnerContainerPosition().y;
    EXPECT_TRUE(wingfire::scrollLevelMap(2));
    for (int i = 0; i < 30; ++i) platform().step();
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, bottom - 240) << "two levels higher";
    EXPECT_TRUE(wingfire::scrollLevelMap(-1));
    // Both steps count although the second cuts into the first: bottom - 240 + 120 + 120 is bottom
    // again. A step measured from the place reached so far, not from the first one's goal, would
    // stop short.
    EXPECT_TRUE(wingfire::scrollLevelMap(-1));  // before the first has ended
    for (int i = 0; i < 30; ++i) platform().step();
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, bottom);
    EXPECT_TRUE(wingfire::scrollLevelMap(-5));  // past the bottom: stays there
    for (int i = 0; i < 30; ++i) platform().step();
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, bottom);
    // The other end holds too: y goes no lower than kH less the height of the map, however many
    // levels are asked for.
    EXPECT_TRUE(wingfire::scrollLevelMap(1000));
    for (int i = 0; i < 30; ++i) platform().step();
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, kH - GameMapLayer::kContentHeight);
}

TEST_F(BackKeyTest, TheWheelLeavesOtherScreensAlone) {
    bootToStartMenu();
    EXPECT_FALSE(wingfire::scrollLevelMap(1));
}

TEST_F(BackKeyTest, TheSoundNoticeShowsOnceInTheGamesLabel) {
    bootToStartMenu();
    wingfire::showSoundNotice(true);
    // The flag says that the sound is off, so false gives the text "sound on".
    wingfire::showSoundNotice(false);
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    int labels = 0;
    std::string text;
    // A std::function, as the lambda has to call itself to go down the tree. It looks up the two
    // texts on each visit, so it finds labels in the language set at that moment.
    std::function<void(engine::Node*)> visit = [&](engine::Node* node) {
        if (auto* label = dynamic_cast<engine::LabelTTF*>(node)) {
            if (label->getString() == GameText::get(TextId::SoundOn) ||
                label->getString() == GameText::get(TextId::SoundOff)) {
                ++labels;
                text = label->getString();
            }
        }
        for (engine::Node* child : node->getChildren()) visit(child);
    };
    visit(scene);
    EXPECT_EQ(labels, 1) << "the second notice replaces the first";
    EXPECT_EQ(text, "sound on");
    wingfire::showSoundNotice(true);
    GameText::setLanguage(Language::Chinese);
    wingfire::showSoundNotice(true);
    text.clear();
    labels = 0;
    visit(scene);
    GameText::setLanguage(Language::English);
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(text, "声音已关闭");

    // It fades in the game's 2 s even while the game is paused (no action runs then).
    engine::Director::getInstance().pause();
    const std::size_t withNotice = scene->getChildrenCount();
    // Half of the 2 s leaves half of 255, about 127, on each part of the notice, which is the
    // scene's last child.
    wingfire::fadeSoundNotice(1.0);
    ASSERT_EQ(scene->getChildrenCount(), withNotice);
    for (engine::Node* part : scene->getChildren().back()->getChildren())
        EXPECT_NEAR(part->getOpacity(), 127, 1);
    // 1.0 + 1.01 s is just past the 2 s, so rounding cannot keep the notice for one more call.
    wingfire::fadeSoundNotice(1.01);
    EXPECT_EQ(scene->getChildrenCount(), withNotice - 1) << "gone once faded";
    engine::Director::getInstance().resume();
}

class BattleKeysTest : public OverlayTest {};

TEST_F(BattleKeysTest, EscapePausesABattleAndTheKeysFingerStartsAtThePlane) {
    bootBattle();
    step(5);
    // The optional is empty when there is no plane to steer, so it is asserted before it is read.
    const std::optional<engine::Vec2> plane = wingfire::steerablePlane();
    ASSERT_TRUE(plane.has_value());
    EXPECT_EQ(*plane, CGameManager::m_pPlayer->m_pSprite->getPosition());
    // One key opens and closes the pause: the first press adds a PauseLayer, the next takes it
    // away.
    ASSERT_TRUE(wingfire::pressBackKey());
    EXPECT_EQ(childrenOf<PauseLayer>(battle()).size(), 1u);
    EXPECT_FALSE(wingfire::steerablePlane().has_value()) << "a paused battle takes no steering";
    ASSERT_TRUE(wingfire::pressBackKey());
    EXPECT_TRUE(childrenOf<PauseLayer>(battle()).empty());
    EXPECT_TRUE(wingfire::steerablePlane().has_value());
    killPlayer(1);
    EXPECT_FALSE(wingfire::steerablePlane().has_value()) << "nothing to steer on the result";
}

TEST_F(BattleKeysTest, NothingToSteerOutsideABattle) {
    launch();
    platform().advance(2.0);
    EXPECT_FALSE(wingfire::steerablePlane().has_value());
}

}  // namespace
}  // namespace game::test
