#include <gtest/gtest.h>

#include <string>

#include "data/Config.h"
#include "engine/ui/Button.h"
#include "game/menus/MenuTestSupport.h"
#include "menus/GameMapLayer.h"
#include "menus/PlaneLayer.h"
#include "menus/ShengJiLayer.h"
#include "menus/StartMenu.h"

namespace game::test {
namespace {

// The menus end to end through real taps, with the battle replaced by a layer that records
// what it was started with: start menu, hangar, a purchase, the map, a level, then back to the
// start menu and the upgrade screen, and everything again after a restart.
class MenuRoadTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ScreenRegistry::setFactory(5, [this] {
            ++m_battles;
            m_battleLevel = data()->m_iCurLevel;
            m_battlePlane = data()->m_iSelectPlane;
            m_battleRows = Config::sharedConfig()->getEnemyType().size();
            return engine::Layer::create();
        });
    }

    int m_battles = 0;
    int m_battleLevel = -1;
    int m_battlePlane = -1;
    std::size_t m_battleRows = 0;
};

TEST_F(MenuRoadTest, FromTheStartMenuToALevelAndBackWithProgressKept) {
    bootToStartMenu();
    ASSERT_NE(screen<StartMenu>(), nullptr);
    data()->setMoney(3500);

    tap(itemOf(screen<StartMenu>(), "start_1.png"));
    waitForScreen();
    PlaneLayer* hangar = screen<PlaneLayer>();
    ASSERT_NE(hangar, nullptr);
    EXPECT_EQ(data()->m_iGameMode, 1);
    EXPECT_EQ(hangar->getMoneyLabel()->getString(), "3500");

    tap(itemOf(hangar->getPageView()->getPage(0), "nextplane_1.png"));
    platform().advance(0.3);
    engine::Node* buyMenu =
        hangar->getPageView()->getPage(1)->getChildByTag(PlaneLayer::kButtonMenuTag);
    ASSERT_NE(buyMenu, nullptr);
    engine::Node* buy = buyMenu->getChildren().front();
    tap(buy);
    EXPECT_EQ(data()->m_iMoney, 500);
    EXPECT_EQ(stored("money"), 500);
    EXPECT_NE(saveFile().find(R"("type":2})"), std::string::npos);

    tap(buy);
    waitForScreen();
    GameMapLayer* map = screen<GameMapLayer>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(data()->m_iSelectPlane, 2);
    platform().advance(1.0);

    tap(map->getMapView()->getChildByTag(0));
    EXPECT_EQ(m_battles, 1);
    EXPECT_EQ(m_battleLevel, 0);
    EXPECT_EQ(m_battlePlane, 2);
    EXPECT_EQ(m_battleRows, 6u);
    waitForScreen();

    // The battle returns to the map, whose back button leads to the start menu.
    CGameEvents::startFlipInterface(2);
    waitForScreen();
    tap(itemOf(screen<GameMapLayer>(), "backicon_1.png"));
    waitForScreen();
    ASSERT_NE(screen<StartMenu>(), nullptr);
    EXPECT_EQ(screen<StartMenu>()->getMoneyLabel()->getString(), "500");

    tap(itemOf(screen<StartMenu>(), "abilities_1.png"));
    waitForScreen();
    ShengJiLayer* upgrades = screen<ShengJiLayer>();
    ASSERT_NE(upgrades, nullptr);
    ASSERT_EQ(upgrades->getPageView()->getPageCount(), 2);
    engine::MenuItemImage* ap = nullptr;
    for (engine::MenuItemImage* item : menuItemsOf(upgrades)) {
        if (normalPictureOf(item) == "up_1.png" && item->getTag() == 1) ap = item;
    }
    tap(ap);
    EXPECT_EQ(data()->m_iMoney, 200);
    EXPECT_EQ(data()->getHeros()[0].index1, 1);
    tap(itemOf(upgrades, "backicon_1.png"));
    waitForScreen();
    ASSERT_NE(screen<StartMenu>(), nullptr);

    // After a restart: the bought plane, the raised level and the balance are still there.
    engine::Director::getInstance().reset();
    restartProcess();
    bootToStartMenu();
    EXPECT_EQ(screen<StartMenu>()->getMoneyLabel()->getString(), "200");
    EXPECT_EQ(data()->m_iSelectPlane, 1);
    ASSERT_EQ(data()->getHeros().size(), 2u);
    EXPECT_EQ(data()->getHeros()[1].type, 2);
    EXPECT_EQ(data()->getHeros()[0].ap, 11);
    tap(itemOf(screen<StartMenu>(), "bossmode_1.png"));
    waitForScreen();
    ASSERT_NE(screen<PlaneLayer>(), nullptr);
    EXPECT_EQ(data()->m_iGameMode, 2);
    EXPECT_EQ(normalPictureOf(dynamic_cast<engine::MenuItemImage*>(
                  screen<PlaneLayer>()
                      ->getPageView()
                      ->getPage(1)
                      ->getChildByTag(PlaneLayer::kButtonMenuTag)
                      ->getChildren()
                      .front())),
              "start_1.png");
}

}  // namespace
}  // namespace game::test
