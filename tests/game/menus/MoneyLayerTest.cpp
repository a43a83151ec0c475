/*
 * Checks the shop that is laid over another screen: its layout, its buy buttons, the notice shown
 * without a store, and its hold on touches meant for the screen below. The helper boots straight
 * into a screen, sets the balances and then adds the shop as a child of that screen's layer. The
 * order matters because the shop reads the balances once, when it is made. Tests then tap real
 * positions and look for effects in the shop, the shared game data and the stored values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menus/MenuTestSupport.h"
#include "menus/MoneyLayer.h"
#include "menus/PlaneLayer.h"
#include "menus/ShengJiLayer.h"

namespace game::test {
namespace {

// Opens a shop over a chosen screen and finds its buy buttons. The shop stays a child of the
// screen's layer, so both can be examined at once and the shop goes away with that screen.
class MoneyLayerTest : public MenuTest {
protected:
    /// Boots the game, opens `scene` and puts a shop over it, as that screen would.
    MoneyLayer* openShopOver(int scene, int money = 2000, int coin = 200) {
        bootTo(scene);
        // The default amounts mean that the balances are left as the game started them. Other
        // amounts have to be set before the shop is created, or its labels would show the old
        // ones.
        if (money != 2000) data()->setMoney(money);
        if (coin != 200) data()->setCoin(coin);
        // Asking for the base class accepts whichever screen is showing.
        engine::Layer* below = screen<engine::Layer>();
        MoneyLayer* shop = MoneyLayer::create();
        if (below == nullptr || shop == nullptr) return nullptr;
        below->addChild(shop, 10);
        platform().step();
        return shop;
    }

    // Selects by picture, which leaves out the back button. The drawing order is kept, so index r
    // is the button of row r, with tag r + 1.
    [[nodiscard]] static std::vector<engine::MenuItemImage*> buyButtons(const MoneyLayer* shop) {
        std::vector<engine::MenuItemImage*> buttons;
        for (engine::MenuItemImage* item : menuItemsOf(shop)) {
            if (normalPictureOf(item) == "buy_1.png") buttons.push_back(item);
        }
        return buttons;
    }
};

// The balances 1234 and 56 differ from the package amounts, so a search for a label by its text
// cannot find a balance instead.
TEST_F(MoneyLayerTest, SixPackagesInRowsOnA640By960Window) {
    MoneyLayer* shop = openShopOver(3, 1234, 56);
    ASSERT_NE(shop, nullptr);

    engine::Sprite* background = spriteOf(shop, "moneybg1.png");
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background->getScaleX(), 1);
    EXPECT_FLOAT_EQ(background->getScaleY(), 1);
    EXPECT_TRUE(near(background->getPosition(), {kW / 2, kH / 2}));
    ASSERT_NE(spriteOf(shop, "abil.png"), nullptr);
    EXPECT_TRUE(near(spriteOf(shop, "abil.png")->getPosition(), {kW / 2, kH / 2}));
    ASSERT_NE(spriteOf(shop, "purchase.png"), nullptr);
    EXPECT_TRUE(near(spriteOf(shop, "purchase.png")->getPosition(), {kW / 2, kH / 2 + 280}));
    engine::MenuItemImage* back = itemOf(shop, "backicon_1.png");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(near(centreOf(back), {50, 50}));
    EXPECT_EQ(back->getParent()->getLocalZOrder(), 10);

    struct Row {
        float y;
        const char* amount;
        const char* price;
    };
    // Rows go down from 670 in steps of 90, ending at 670 - 5 * 90 = 220.
    const std::vector<Row> rows = {
        {670, "1000", "$0.99"},  {580, "2500", "$1.99"},   {490, "7000", "$4.99"},
        {400, "15000", "$9.99"}, {310, "30000", "$19.99"}, {220, "80000", "$49.99"},
    };
    // The sprites come in drawing order, and the loop below relies on that order matching the rows
    // from top to bottom.
    std::vector<engine::Sprite*> frames = spritesOf(shop, "kuang.png");
    std::vector<engine::Sprite*> golds = spritesOf(shop, "gold.png");
    std::vector<engine::Sprite*> marks = spritesOf(shop, "mark.png");
    std::vector<engine::MenuItemImage*> buttons = buyButtons(shop);
    ASSERT_EQ(frames.size(), 6u);
    ASSERT_EQ(golds.size(), 6u);
    ASSERT_EQ(marks.size(), 6u);
    ASSERT_EQ(buttons.size(), 6u);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        const float y = rows[r].y;
        EXPECT_TRUE(near(frames[r]->getPosition(), {kW / 2, y}));
        EXPECT_TRUE(near(golds[r]->getPosition(), {150, y}));
        EXPECT_TRUE(near(marks[r]->getPosition(), {180, y}));
        engine::LabelTTF* amount = labelOf(shop, rows[r].amount);
        ASSERT_NE(amount, nullptr);
        EXPECT_TRUE(near(amount->getPosition(), {kW / 2, y}));
        EXPECT_EQ(amount->getColor(), engine::Color3B::YELLOW);
        EXPECT_EQ(amount->getFontName(), "Arial");
        engine::LabelTTF* price = labelOf(shop, rows[r].price);
        ASSERT_NE(price, nullptr);
        EXPECT_TRUE(near(price->getPosition(), {180, y}));
        EXPECT_EQ(price->getColor(), engine::Color3B::BLACK);
        EXPECT_FLOAT_EQ(price->getRotation(), -45);
        EXPECT_EQ(buttons[r]->getTag(), static_cast<int>(r) + 1);
        // The button's right edge is 90 from the window's right edge, at x = 550, whatever the
        // width of its picture.
        EXPECT_TRUE(
            near(centreOf(buttons[r]), {kW - buttons[r]->getContentSize().width / 2 - 90, y}));
    }

    // The balances side by side, read when the shop was made.
    EXPECT_EQ(shop->m_pMoneyLabel->getString(), "1234");
    EXPECT_EQ(shop->m_pCoinLabel->getString(), "56");
    std::vector<engine::Sprite*> boxes = spritesOf(shop, "coinsbg.png");
    ASSERT_EQ(boxes.size(), 2u);
    // With box width c, the first box ends 10 from the right edge. The second ends at kW - c - 20,
    // which leaves a gap of 10 between the two.
    const float c = boxes[0]->getContentSize().width;
    EXPECT_FLOAT_EQ(boxes[0]->getPositionX(), kW - c / 2 - 10);
    EXPECT_FLOAT_EQ(boxes[1]->getPositionX(), kW - 1.5f * c - 20);
    // A later change of the balance must not reach a shop that is already open.
    data()->setMoney(99);
    platform().step();
    EXPECT_EQ(shop->m_pMoneyLabel->getString(), "1234");
}

TEST_F(MoneyLayerTest, BuyingReadsTheTagAndChangesNothing) {
    MoneyLayer* shop = openShopOver(3, 1500, 70);
    ASSERT_NE(shop, nullptr);
    // The save file is compared as a whole, so a change to it that the separate balance checks
    // miss would still be noticed.
    const std::string save = saveFile();
    for (engine::MenuItemImage* button : buyButtons(shop)) {
        tap(button);
        // The package number is the button's tag, from 1 to 6.
        EXPECT_EQ(shop->getLastPackage(), button->getTag());
    }
    EXPECT_EQ(data()->m_iMoney, 1500);
    EXPECT_EQ(data()->m_iCoin, 70);
    EXPECT_EQ(stored("money"), 1500);
    EXPECT_EQ(stored("coin"), 70);
    EXPECT_EQ(shop->m_pMoneyLabel->getString(), "1500");
    EXPECT_EQ(saveFile(), save);
    EXPECT_EQ(data()->getHeros().size(), 1u);
}

TEST_F(MoneyLayerTest, WithoutAStoreBuyingSaysItIsNotAvailable) {
    for (bool storeAvailable : {false, true}) {
        SCOPED_TRACE(storeAvailable);
        // The setting is static and outlives the shop, so it is chosen before the tap and put back
        // to false after the loop for the tests that follow.
        MoneyLayer::setStoreAvailable(storeAvailable);
        MoneyLayer* shop = openShopOver(3);
        ASSERT_NE(shop, nullptr);
        // Index 2 is the third row, whose tag is 3. That number is recorded whether or not a store
        // is available.
        tap(buyButtons(shop)[2]);
        engine::LabelTTF* notice = labelOf(shop, GameText::get(TextId::NotAvailable));
        EXPECT_EQ(notice != nullptr, !storeAvailable);
        if (notice != nullptr) {
            EXPECT_EQ(notice->getLocalZOrder(), 100);
            EXPECT_EQ(notice->getNumberOfRunningActions(), 1u);
        }
        EXPECT_EQ(shop->getLastPackage(), 3);
        engine::Director::getInstance().reset();
    }
    MoneyLayer::setStoreAvailable(false);
}

TEST_F(MoneyLayerTest, NothingUnderTheShopCanBePressed) {
    // The hangar's arrow and the upgrade screen's raise buttons lie under the shop's panel.
    MoneyLayer* shop = openShopOver(3);
    ASSERT_NE(shop, nullptr);
    PlaneLayer* hangar = screen<PlaneLayer>();
    engine::Node* arrow = itemOf(hangar->getPageView()->getPage(0), "nextplane_1.png");
    tap(arrow);
    // Long enough for a page turn to show, had the arrow received the tap.
    platform().advance(0.3);
    EXPECT_EQ(hangar->getPageView()->getCurrentPageIndex(), 0);
    EXPECT_EQ(hangar->getPageCounter(), 1);
    tap(itemOf(hangar, "add_1.png"));
    // The tap on add_1.png must not put a second shop over the hangar.
    EXPECT_EQ(childrenOf<MoneyLayer>(hangar).size(), 1u);

    // The old scene goes before the restart, and shop and hangar must not be used after it; shop
    // is assigned again below.
    engine::Director::getInstance().reset();
    restartProcess();
    shop = openShopOver(4);
    ASSERT_NE(shop, nullptr);
    ShengJiLayer* upgrades = screen<ShengJiLayer>();
    for (engine::MenuItemImage* item : menuItemsOf(upgrades)) {
        if (normalPictureOf(item) == "up_1.png") tap(item);
    }
    // The starting 2000 would pay for a raise, which costs 300 in the next test, so an unchanged
    // balance means the taps were blocked and not that money was short.
    EXPECT_EQ(data()->m_iMoney, 2000);
    EXPECT_EQ(data()->getHeros().front().index1, 0);
    EXPECT_EQ(childrenOf<MoneyLayer>(upgrades).size(), 1u);
}

TEST_F(MoneyLayerTest, BackRemovesTheShopAndLeavesTheScreenBelow) {
    MoneyLayer* shop = openShopOver(4);
    ASSERT_NE(shop, nullptr);
    ShengJiLayer* upgrades = screen<ShengJiLayer>();
    // The shop is gone once this tap has been handled, so its pointer is not used again.
    tap(itemOf(shop, "backicon_1.png"));
    EXPECT_TRUE(childrenOf<MoneyLayer>(upgrades).empty());
    // The same layer object is still showing, so the shop was closed without rebuilding the
    // screen.
    EXPECT_EQ(screen<ShengJiLayer>(), upgrades);
    EXPECT_FALSE(isTransitionRunning());
    // The screen below works again.
    engine::MenuItemImage* raise = nullptr;
    for (engine::MenuItemImage* item : menuItemsOf(upgrades)) {
        if (normalPictureOf(item) == "up_1.png" && item->getTag() == 1) raise = item;
    }
    tap(raise);
    // One raise costs 300: 2000 - 300 = 1700.
    EXPECT_EQ(data()->m_iMoney, 1700);
}

}  // namespace
}  // namespace game::test
