/*
 * Plays the upgrade screen through its raise buttons and arrows and checks levels, prices, balance
 * and save file against each other. Each test boots the game, most of them through openUpgrades
 * with a chosen balance and save, and looks up rows by tag on the screen now shown. A raise from
 * level n costs n + 1 times the base price of the row, up to level 10. Presses that cannot raise
 * are covered too: too little money, the top level, a failing save and an empty list of planes.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "battle/actors/CPlayerSprite.h"
#include "data/GameText.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/ui/Layout.h"
#include "game/menus/MenuTestSupport.h"
#include "kit/MenuKit.h"
#include "menus/MoneyLayer.h"
#include "menus/ShengJiLayer.h"
#include "menus/StartMenu.h"

namespace game::test {
namespace {

// The price of the first raise in each row. Attack, for example, costs 300, then 600, and 3000 for
// the step from 9 to 10.
constexpr int kBasePrices[6] = {10000, 300, 400, 1000, 2000, 3000};

/// A save file line for one owned plane of `type` with the six levels.
std::string planeEntry(int index, int type, const std::vector<int>& levels) {
    // Six levels are needed: they are read by index without a check of the size.
    std::string text = R"({"index":)" + std::to_string(index);
    for (int i = 0; i < 6; ++i)
        text += ",\"index" + std::to_string(i) +
                "\":" + std::to_string(levels[static_cast<std::size_t>(i)]);
    return text + R"(,"level":0,"pos":0,"type":)" + std::to_string(type) + "}";
}

/// The save file of the owned planes: their entries as one JSON array. Built by appending, as
/// `"[" + entry` trips a false -Wrestrict of g++ 12 at -O3.
std::string planesSave(std::initializer_list<std::string> entries) {
    std::string text = "[";
    for (const std::string& entry : entries) {
        // Only the opening bracket is there before the first entry, so the comma is left out once
        // and added before each later entry.
        if (text.size() > 1) text += ',';
        text += entry;
    }
    return text += ']';
}

// The row helpers fetch their nodes at every call, so they stay valid after a change of screen or
// a restart within a test.
class ShengJiLayerTest : public MenuTest {
protected:
    /// Boots the game with a balance and, when given, a save file, and opens the upgrade screen.
    void openUpgrades(int money = 2000, const std::string* save = nullptr) {
        if (save != nullptr) writeFile(writablePath("myplane.json"), *save);
        launch({kW, kH});
        // As 2000 writes nothing, a call without arguments keeps a balance stored by an earlier
        // run in the same test.
        if (money != 2000) data()->setMoney(money);
        CGameEvents::startFlipInterface(4);
        waitForScreen();
    }

    [[nodiscard]] static ShengJiLayer* upgrades() { return screen<ShengJiLayer>(); }
    [[nodiscard]] static engine::LabelTTF* price(int row) {
        return dynamic_cast<engine::LabelTTF*>(
            upgrades()->getChildByTag(ShengJiLayer::kFirstPriceTag + row));
    }
    [[nodiscard]] static engine::ProgressTimer* bar(int row) {
        return dynamic_cast<engine::ProgressTimer*>(
            upgrades()->getChildByTag(ShengJiLayer::kFirstBarTag + row));
    }
    // All raise buttons share one picture, and the tag holds the row. Asking for the picture as
    // well keeps other menu items with the same tag out.
    [[nodiscard]] static engine::MenuItemImage* raise(int row) {
        for (engine::MenuItemImage* item : menuItemsOf(upgrades())) {
            if (normalPictureOf(item) == "up_1.png" && item->getTag() == row) return item;
        }
        return nullptr;
    }
    // Both arrows use the same picture, so the tag tells previous from next.
    [[nodiscard]] static engine::MenuItemImage* arrow(int tag) {
        for (engine::MenuItemImage* item : menuItemsOf(upgrades())) {
            if (normalPictureOf(item) == "nextplane_1.png" && item->getTag() == tag) return item;
        }
        return nullptr;
    }
    [[nodiscard]] static std::vector<MoneyLayer*> shops() {
        return childrenOf<MoneyLayer>(upgrades());
    }
    // Counts every notice still attached to the screen, including those already faded out, since
    // fading does not remove the label. Each match adds 1 through the comparison.
    [[nodiscard]] static int notices() {
        int count = 0;
        for (engine::LabelTTF* label : childrenOf<engine::LabelTTF>(upgrades()))
            count += label->getString() == GameText::get(TextId::MaximumLevel);
        return count;
    }
    [[nodiscard]] static int levelOfFirst(int row) {
        return ShengJiLayer::levelOf(data()->getHeros().front(), row);
    }
    // Runs one step after the tap, so that work left to the next frame is done before the checks.
    void press(engine::Node* node) {
        tap(node);
        platform().step();
    }
};

TEST_F(ShengJiLayerTest, RowsShowLevelsAndPricesOfTheFirstOwnedPlane) {
    openUpgrades();
    ShengJiLayer* layer = upgrades();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getCurrentPlane(), 1);
    const char* labels[6] = {"hp", "ap", "defend", "wingman", "missile", "speed"};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        // Rows go down by 90: row 0 is at kH / 2 + 90 and row 5 at kH / 2 - 360.
        const float y = kH / 2 + 90 - 90.0f * static_cast<float>(row);
        ASSERT_NE(price(row), nullptr);
        EXPECT_EQ(price(row)->getString(), std::to_string(kBasePrices[row]));
        EXPECT_EQ(ShengJiLayer::basePrice(row), kBasePrices[row]);
        ASSERT_NE(bar(row), nullptr);
        EXPECT_FLOAT_EQ(bar(row)->getPercentage(), 0);
        // A midpoint at x = 0 with a change rate of (1, 0) makes the bar grow from its left edge
        // to the right at full height.
        EXPECT_EQ(bar(row)->getMidpoint(), engine::Vec2(0, 1));
        EXPECT_EQ(bar(row)->getBarChangeRate(), engine::Vec2(1, 0));
        EXPECT_EQ(bar(row)->getSprite()->getPictureName(), "ge2.png");
        EXPECT_TRUE(near(bar(row)->getPosition(), {bar(row)->getContentSize().width + 40, y - 10}));
        EXPECT_EQ(bar(row)->getLocalZOrder(), 10);

        engine::MenuItemImage* button = raise(row);
        ASSERT_NE(button, nullptr);
        const float x = kW - button->getContentSize().width / 2 - 90;
        EXPECT_TRUE(near(centreOf(button), {x, y}));
        // The price is drawn over the middle of its button, so both share one centre.
        EXPECT_TRUE(near(price(row)->getPosition(), {x, y}));
        EXPECT_EQ(price(row)->getLocalZOrder(), 1);

        engine::LabelTTF* label = labelOf(layer, labels[row]);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(near(label->getPosition(), {kW / 2 - 120, y + 30}));
        engine::Sprite* icon = spriteOf(layer, "head" + std::to_string(row) + ".png");
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(near(icon->getPosition(), {icon->getContentSize().width / 2 + 80, y}));
    }
    EXPECT_EQ(spritesOf(layer, "kuang.png").size(), 6u);
    EXPECT_EQ(spritesOf(layer, "ge1.png").size(), 6u);

    ASSERT_NE(arrow(ShengJiLayer::kPreviousTag), nullptr);
    ASSERT_NE(arrow(ShengJiLayer::kNextTag), nullptr);
    // There is only a picture for the next arrow; the previous one is the same picture mirrored.
    EXPECT_FLOAT_EQ(arrow(ShengJiLayer::kPreviousTag)->getScaleX(), -1);
    EXPECT_TRUE(near(centreOf(arrow(ShengJiLayer::kPreviousTag)), {60, kH - 180}));
    EXPECT_TRUE(near(centreOf(arrow(ShengJiLayer::kNextTag)), {kW - 60, kH - 180}));
    // Unlike the hangar, this screen has no add button; the tests reach the shop by pressing a
    // raise they cannot pay for.
    EXPECT_EQ(itemOf(layer, "add_1.png"), nullptr);
    EXPECT_EQ(layer->getMoneyLabel()->getString(), "2000");
    EXPECT_EQ(layer->getCoinLabel()->getString(), "200");

    // One page with the live plane, its top edge 120 below the top of the page.
    ASSERT_EQ(layer->getPageView()->getPageCount(), 1);
    engine::Layout* page = layer->getPageView()->getPage(0);
    std::vector<CPlayerSprite*> planes = childrenOf<CPlayerSprite>(page);
    ASSERT_EQ(planes.size(), 1u);
    // The box is relative to the plane node, so its top middle is converted from there. Checking
    // the edge and not the centre makes the expectation independent of the picture's height.
    const engine::Rect body = planes[0]->m_pSprite->getBoundingBox();
    const engine::Vec2 top = planes[0]->convertToWorldSpace({body.getMidX(), body.getMaxY()});
    EXPECT_TRUE(near(top, {kW / 2, kH - 120}));
    engine::Sprite* frame = spriteOf(page, "planebg3.png");
    ASSERT_NE(frame, nullptr);
    // Half the height plus 80 below the top of the page puts the frame's upper edge 80 below it.
    EXPECT_TRUE(near(frame->getPosition(), {kW / 2, kH - frame->getContentSize().height / 2 - 80}));
}

TEST_F(ShengJiLayerTest, RaisingApFromZeroChargesAndSavesAtOnce) {
    openUpgrades(1000);
    press(raise(1));
    // The first attack level costs 300 and leaves 700. The next costs 2 * 300 = 600, and each
    // level fills a tenth of the bar.
    EXPECT_EQ(data()->m_iMoney, 700);
    EXPECT_EQ(stored("money"), 700);
    EXPECT_EQ(upgrades()->getMoneyLabel()->getString(), "700");
    EXPECT_EQ(upgrades()->getCoinLabel()->getString(), "200");
    EXPECT_EQ(levelOfFirst(1), 1);
    EXPECT_EQ(price(1)->getString(), "600");
    EXPECT_FLOAT_EQ(bar(1)->getPercentage(), 10);
    EXPECT_NE(saveFile().find(R"("index1":1)"), std::string::npos);
    // The other rows are untouched.
    EXPECT_EQ(price(0)->getString(), "10000");
    EXPECT_FLOAT_EQ(bar(0)->getPercentage(), 0);
}

TEST_F(ShengJiLayerTest, ExactBalanceRaisesAndLeavesNothing) {
    struct Case {
        int row;
        int money;
    };
    // Each balance equals the first price of its row, so the raise must accept a balance equal to
    // the price and not only a larger one.
    for (const Case& c : std::vector<Case>{{0, 10000}, {1, 300}, {5, 3000}}) {
        SCOPED_TRACE(c.row);
        engine::Director::getInstance().reset();
        restartProcess();
        // Without a fresh save, levels raised by an earlier case would carry over into this one.
        std::filesystem::remove(writablePath("myplane.json"));
        openUpgrades(c.money);
        press(raise(c.row));
        EXPECT_EQ(data()->m_iMoney, 0);
        EXPECT_EQ(levelOfFirst(c.row), 1);
        EXPECT_TRUE(shops().empty());
    }
}

TEST_F(ShengJiLayerTest, LevelTenIsTheTopAndTheShopComesFirstWhenShort) {
    const std::string save = planesSave({planeEntry(0, 1, {0, 9, 0, 0, 0, 0})});
    // The step from 9 to 10 costs 10 * 300 = 3000. The 3300 left over match the price shown at
    // level 10, 11 * 300, so the next presses are not stopped by a lack of money.
    openUpgrades(3000 + 3300, &save);
    EXPECT_EQ(price(1)->getString(), "3000");
    EXPECT_FLOAT_EQ(bar(1)->getPercentage(), 90);
    press(raise(1));
    EXPECT_EQ(levelOfFirst(1), 10);
    EXPECT_EQ(data()->m_iMoney, 3300);
    // The label goes on to the price of an eleventh level, although that level cannot be bought.
    EXPECT_EQ(price(1)->getString(), "3300");
    EXPECT_FLOAT_EQ(bar(1)->getPercentage(), 100);

    // Enough money for the shown price: the notice, twice, and nothing charged.
    press(raise(1));
    EXPECT_EQ(notices(), 1);
    press(raise(1));
    // Each press adds a notice of its own instead of reusing the one before.
    EXPECT_EQ(notices(), 2);
    EXPECT_EQ(levelOfFirst(1), 10);
    EXPECT_EQ(data()->m_iMoney, 3300);
    EXPECT_TRUE(shops().empty());
    engine::LabelTTF* notice = labelOf(upgrades(), GameText::get(TextId::MaximumLevel));
    EXPECT_EQ(notice->getColor(), engine::Color3B::RED);
    EXPECT_EQ(notice->getFontName(), "Arial");
    EXPECT_EQ(notice->getLocalZOrder(), 100);
    platform().advance(2.1);
    EXPECT_EQ(notice->getOpacity(), 0);
    // The notice is invisible by now but still a child of the screen, which is why the count below
    // stays at 2.
    EXPECT_EQ(notice->getParent(), upgrades());

    // Short of the shown price: the shop, and still nothing charged.
    data()->setMoney(3299);
    // One less than the 3300 shown. The balance is compared before the top level is, so the shop
    // opens and no third notice appears.
    press(raise(1));
    ASSERT_EQ(shops().size(), 1u);
    EXPECT_EQ(shops()[0]->getLocalZOrder(), ShengJiLayer::kShopZOrder);
    EXPECT_EQ(notices(), 2);
    EXPECT_EQ(data()->m_iMoney, 3299);
}

// Levels a damaged save gives are read within 0 to 10: a raise never pays the player (it did
// at -5) and no price overflows (it did at 300000 and 2147483647).
TEST_F(ShengJiLayerTest, DamagedLevelsGiveNeitherNegativeNorOverflowingPrices) {
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    const std::string save =
        planesSave({planeEntry(0, 1, {2147483647, -5, 300000, -2147483647 - 1, 10, 4})});
    openUpgrades(2000, &save);
    // Levels are held within 0 to 10 before the price is worked out: 2147483647 counts as 10 and
    // gives 11 * 10000 = 110000, while -5 counts as 0 and gives 300. The valid level 4 in the last
    // row gives 5 * 3000 = 15000.
    const std::vector<std::string> shown = {"110000", "300", "4400", "1000", "22000", "15000"};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(price(row)->getString(), shown[static_cast<std::size_t>(row)]) << row;
    EXPECT_FLOAT_EQ(bar(0)->getPercentage(), 100);
    EXPECT_FLOAT_EQ(bar(1)->getPercentage(), 0);
    press(raise(1));
    // The raise starts from the corrected level 0: it costs 300 and ends at level 1, not at -4.
    EXPECT_EQ(data()->m_iMoney, 1700);
    EXPECT_EQ(levelOfFirst(1), 1);
    press(raise(0));
    // The first row asks for 110000 and the balance is 1700, so the shop opens even though the
    // level already counts as 10.
    EXPECT_EQ(shops().size(), 1u);
    EXPECT_EQ(data()->m_iMoney, 1700);
}

// A directory where the save belongs: the rename of every save fails. Nothing is charged and
// nothing raised, however often the player presses.
TEST_F(ShengJiLayerTest, AnUpgradeWhoseSaveFailsChargesNothingRaisesNothingAndSaysSo) {
    openUpgrades(1000);
    // The screen is already open, so loading went well and only the saves from here on fail.
    std::filesystem::remove(writablePath("myplane.json"));
    writeFile(writablePath("myplane.json/blocker"), "");
    for (int attempt = 0; attempt < 3; ++attempt) press(raise(1));
    // The level in memory must be back at 0 as well, or the next save that works would store a
    // raise nobody paid for.
    EXPECT_EQ(levelOfFirst(1), 0);
    EXPECT_EQ(price(1)->getString(), "300");
    EXPECT_FLOAT_EQ(bar(1)->getPercentage(), 0);
    EXPECT_EQ(data()->m_iMoney, 1000);
    EXPECT_EQ(stored("money"), 1000);
    EXPECT_EQ(upgrades()->getMoneyLabel()->getString(), "1000");
    engine::LabelTTF* notice = labelOf(upgrades(), GameText::get(TextId::NotSaved));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getColor(), engine::Color3B::RED);
    platform().advance(2.1);
    EXPECT_EQ(notice->getOpacity(), 0);

    // The next good save carries only its own raise.
    std::filesystem::remove_all(writablePath("myplane.json"));
    press(raise(2));
    // The first missile-free row above speed is not involved here: row 2 costs 400, which takes
    // the balance from 1000 to 600.
    EXPECT_EQ(data()->m_iMoney, 600);
    restartProcess();
    // Read back after a restart, so this is what the file holds: none of the three failed attack
    // raises, only the later one in row 2.
    EXPECT_EQ(data()->getHeros()[0].index1, 0);
    EXPECT_EQ(data()->getHeros()[0].index2, 1);
}

TEST_F(ShengJiLayerTest, ZeroToTenCostsFiftyFiveTimesTheBasePrice) {
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        engine::Director::getInstance().reset();
        restartProcess();
        std::filesystem::remove(writablePath("myplane.json"));
        // The ten raises cost 1 + 2 + ... + 10 = 55 base prices, for example 550000 in the first
        // row. The balance must come out at exactly 0.
        const int total = 55 * kBasePrices[row];
        openUpgrades(total);
        for (int k = 0; k < 10; ++k) press(raise(row));
        EXPECT_EQ(levelOfFirst(row), 10);
        EXPECT_EQ(data()->m_iMoney, 0);
        EXPECT_EQ(price(row)->getString(), std::to_string(11 * kBasePrices[row]));
        // Nothing left for more: the shop opens.
        press(raise(row));
        // With nothing left, the missing money decides before the top level does, so this is the
        // shop and not the notice.
        EXPECT_EQ(shops().size(), 1u);
        EXPECT_EQ(levelOfFirst(row), 10);
    }
}

TEST_F(ShengJiLayerTest, ShortOfMoneyOpensTheShopAndChangesNothing) {
    // One less than the 300 of the first attack raise.
    openUpgrades(299);
    const std::string before = saveFile();
    press(raise(1));
    ASSERT_EQ(shops().size(), 1u);
    EXPECT_EQ(data()->m_iMoney, 299);
    EXPECT_EQ(levelOfFirst(1), 0);
    EXPECT_EQ(price(1)->getString(), "300");
    EXPECT_EQ(saveFile(), before);
    tap(itemOf(shops()[0], "backicon_1.png"));
    EXPECT_TRUE(shops().empty());
}

TEST_F(ShengJiLayerTest, ArrowsMoveBetweenOwnedPlanesAndStopAtTheEnds) {
    // The first levels are 1, 2 and 3, so the prices 20000, 30000 and 40000 show which plane the
    // rows belong to. The types are 1, 2 and 5: pages here follow the list of owned planes, not
    // the type.
    const std::string save =
        planesSave({planeEntry(0, 1, {1, 0, 0, 0, 0, 0}), planeEntry(1, 2, {2, 3, 0, 0, 0, 0}),
                    planeEntry(2, 5, {3, 0, 0, 0, 0, 10})});
    openUpgrades(100000, &save);
    ShengJiLayer* layer = upgrades();
    ASSERT_EQ(layer->getPageView()->getPageCount(), 3);
    struct Step {
        int arrow;
        int plane;
        const char* hpPrice;
    };
    // Starts with previous on the first plane and presses next once too often on the third. At
    // both ends the plane, the page and the price must stay.
    const std::vector<Step> steps = {
        {ShengJiLayer::kPreviousTag, 1, "20000"}, {ShengJiLayer::kNextTag, 2, "30000"},
        {ShengJiLayer::kNextTag, 3, "40000"},     {ShengJiLayer::kNextTag, 3, "40000"},
        {ShengJiLayer::kPreviousTag, 2, "30000"}, {ShengJiLayer::kPreviousTag, 1, "20000"},
        {ShengJiLayer::kPreviousTag, 1, "20000"},
    };
    for (const Step& s : steps) {
        press(arrow(s.arrow));
        platform().advance(0.3);
        EXPECT_EQ(layer->getCurrentPlane(), s.plane);
        // The current plane counts from 1 and the page index from 0.
        EXPECT_EQ(layer->getPageView()->getCurrentPageIndex(), s.plane - 1);
        EXPECT_EQ(price(0)->getString(), s.hpPrice);
    }

    // The rows raise the current plane, whatever page a swipe shows.
    press(arrow(ShengJiLayer::kNextTag));
    press(arrow(ShengJiLayer::kNextTag));
    // Shows the first page without the arrows, so the view and the current plane, still the third,
    // now differ.
    layer->getPageView()->setCurrentPageIndex(0);
    // Level 10 in the last row belongs to the third plane alone, so a full bar proves that the
    // rows did not follow the page.
    EXPECT_FLOAT_EQ(bar(5)->getPercentage(), 100);
    press(raise(0));
    // The third plane goes from 3 to 4 for 40000, and the first, whose page is in view, stays at
    // 1.
    EXPECT_EQ(data()->getHeros()[2].index0, 4);
    EXPECT_EQ(data()->getHeros()[0].index0, 1);
    EXPECT_EQ(data()->m_iMoney, 100000 - 40000);
}

TEST_F(ShengJiLayerTest, OnePlaneBothArrowsShowItsPage) {
    openUpgrades();
    for (int tag : {ShengJiLayer::kNextTag, ShengJiLayer::kPreviousTag}) {
        // With a single plane both ends coincide, so neither arrow has anywhere to go.
        press(arrow(tag));
        EXPECT_EQ(upgrades()->getCurrentPlane(), 1);
        EXPECT_EQ(upgrades()->getPageView()->getCurrentPageIndex(), 0);
    }
}

TEST_F(ShengJiLayerTest, WithNoOwnedPlaneTheRowsShowNothingAndRaiseNothing) {
    // This is valid JSON but not a list, and it leaves the player without planes.
    const std::string save = "null";
    openUpgrades(100000, &save);
    ShengJiLayer* layer = upgrades();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(data()->getHeros().empty());
    EXPECT_EQ(layer->getPageView()->getPageCount(), 0);
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(price(row)->getString(), "");
        EXPECT_FLOAT_EQ(bar(row)->getPercentage(), 0);
    }
    // Comparing the number of children catches a shop or a notice opened by any of the presses
    // below.
    const std::size_t children = layer->getChildrenCount();
    for (int row = 0; row < 6; ++row) press(raise(row));
    press(arrow(ShengJiLayer::kNextTag));
    press(arrow(ShengJiLayer::kPreviousTag));
    EXPECT_EQ(layer->getChildrenCount(), children);
    EXPECT_EQ(data()->m_iMoney, 100000);
    EXPECT_TRUE(data()->getHeros().empty());
    EXPECT_EQ(price(0)->getString(), "");
}

TEST_F(ShengJiLayerTest, BackReturnsToTheStartMenuAndTheLevelsStay) {
    openUpgrades(1000);
    press(raise(1));
    tap(itemOf(upgrades(), "backicon_1.png"));
    waitForScreen();
    EXPECT_NE(screen<StartMenu>(), nullptr);
    engine::Director::getInstance().reset();
    restartProcess();
    // Called without a balance, so the 700 stored before the restart stays and is checked below.
    openUpgrades();
    EXPECT_EQ(price(1)->getString(), "600");
    EXPECT_EQ(data()->m_iMoney, 700);
    // The raised attack shows in the owned record after the restart.
    EXPECT_EQ(data()->getHeros().front().ap, 11);
}

// A tablet's 3:4 frame gets the 2:3 design (with bars at its sides): the balances no longer
// cover the missile raise button, nor the back button the speed row, as they did when the
// design was only 853 high.
TEST_F(ShengJiLayerTest, OnATabletFrameTheBalancesAndTheBackButtonCoverNoRow) {
    // Launched directly, because openUpgrades always uses the design size as the frame.
    launch({768, 1024});
    CGameEvents::startFlipInterface(4);
    waitForScreen();
    ASSERT_NE(upgrades(), nullptr);
    // The nodes have different parents, so their boxes can be compared only in world coordinates.
    auto worldBox = [](const engine::Node* node) { return node->getWorldBoundingBox(); };
    const engine::Rect missile = worldBox(raise(4));
    for (engine::Sprite* counter : spritesOf(upgrades(), "coinsbg.png"))
        EXPECT_FALSE(worldBox(counter).intersectsRect(missile));
    const engine::Rect back = worldBox(itemOf(upgrades(), "backicon_1.png"));
    const std::vector<engine::Sprite*> rows = spritesOf(upgrades(), "kuang.png");
    // Makes sure that the loop below has all six rows to check and does not pass on an empty list.
    ASSERT_EQ(rows.size(), 6u);
    for (engine::Sprite* row : rows) EXPECT_FALSE(worldBox(row).intersectsRect(back));
}

}  // namespace
}  // namespace game::test
