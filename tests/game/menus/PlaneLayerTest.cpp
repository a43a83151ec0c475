/*
 * Drives the hangar screen through taps on its buttons and checks both what it draws and what a
 * tap changes: the balance, the list of owned planes, the save file and the screen that follows.
 * Each test opens the screen with openHangar, then finds nodes by picture, tag or position. The
 * lookups start from the current screen at every call, so after a change of scene waitForScreen
 * has to run before they are used again. Pages count from 0 and plane types from 1: page i sells
 * or starts type i + 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/actors/CBulletManager.h"
#include "battle/actors/CPlayerSprite.h"
#include "data/Config.h"
#include "data/GameText.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Layout.h"
#include "game/menus/MenuTestSupport.h"
#include "kit/MenuKit.h"
#include "menus/GameMapLayer.h"
#include "menus/MoneyLayer.h"
#include "menus/PlaneLayer.h"
#include "menus/StartMenu.h"

namespace game::test {
namespace {

class PlaneLayerTest : public MenuTest {
protected:
    /// Boots the game with a balance and, when given, a save file, and opens the hangar.
    void openHangar(int money = 2000, const std::string* save = nullptr) {
        // The save has to be on disk before launch, so that the booted game finds it.
        if (save != nullptr) writeFile(writablePath("myplane.json"), *save);
        launch({kW, kH});
        // 2000 is the balance a new game starts with, so that value writes nothing and leaves the
        // stored balance alone.
        if (money != 2000) data()->setMoney(money);
        // Screen 3 is the hangar. The change of scene takes time, and hangar() finds the layer
        // only after the wait.
        CGameEvents::startFlipInterface(3);
        waitForScreen();
    }

    [[nodiscard]] static PlaneLayer* hangar() { return screen<PlaneLayer>(); }
    [[nodiscard]] static engine::Layout* page(int i) { return hangar()->getPageView()->getPage(i); }
    /// The start or buy button of page i.
    [[nodiscard]] static engine::MenuItemImage* pageButton(int i) {
        auto* menu = page(i)->getChildByTag(PlaneLayer::kButtonMenuTag);
        std::vector<engine::MenuItemImage*> items = childrenOf<engine::MenuItemImage>(menu);
        // Null unless the menu holds exactly one item, so a page with both a start and a buy
        // button fails the caller's null check as surely as a page with none.
        return items.size() == 1 ? items.front() : nullptr;
    }
    // Each page carries an arrow of its own with the same picture, so the search is limited to
    // page i.
    [[nodiscard]] static engine::MenuItemImage* arrow(int i) {
        return itemOf(page(i), "nextplane_1.png");
    }
    [[nodiscard]] static std::vector<MoneyLayer*> shops() {
        return childrenOf<MoneyLayer>(hangar());
    }
    /// The texture of an image file, loading it if needed.
    [[nodiscard]] static engine::Texture* texture(const char* file) {
        return engine::TextureCache::getInstance().addImage(file);
    }
    // Looks at the texture drawn now. The purchase tests need this because a bought page swaps the
    // images of its existing button; the result is compared by pointer with texture(), which gets
    // the shared texture of a file from the cache.
    [[nodiscard]] static engine::Texture* normalTexture(const engine::MenuItemImage* item) {
        auto* image = dynamic_cast<engine::Sprite*>(item->getNormalImage());
        return image != nullptr ? image->getTexture() : nullptr;
    }

    /// Presses the arrow of the page shown and lets the page view arrive.
    void pressArrow() {
        // The arrow is taken from the page in view, which after a swipe need not be the page the
        // layer's own counter stands at.
        tap(arrow(hangar()->getPageView()->getCurrentPageIndex()));
        platform().advance(0.3);
    }
};

TEST_F(PlaneLayerTest, LayoutHasBalancesPagesDotsAndBack) {
    openHangar(4321);
    PlaneLayer* layer = hangar();
    ASSERT_NE(layer, nullptr);

    engine::Sprite* background = spriteOf(layer, "mainbg.png");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getTag(), 1);
    EXPECT_TRUE(near(background->getBoundingBox().origin, {0, 0}));
    // The bounding box takes scaling into account, so this checks the size as drawn, whatever the
    // size of the image file.
    EXPECT_EQ(background->getBoundingBox().size, engine::Size(kW, kH));
    engine::Sprite* glow = spriteOf(layer, "guang.png");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->getTag(), 1);
    EXPECT_TRUE(near(glow->getPosition(), {kW / 2, kH / 2}));

    // The counters one above the other in the bottom-right corner.
    std::vector<engine::Sprite*> frames = spritesOf(layer, "coinsbg.png");
    ASSERT_EQ(frames.size(), 2u);
    const engine::Size box = frames[0]->getContentSize();
    // Half a width in from the right edge, so the counter boxes end flush with the screen.
    const float x = kW - box.width / 2;
    EXPECT_TRUE(near(frames[0]->getPosition(), {x, box.height / 2}));
    // The second box rests on the first: with a height of 60 the centres would be at 30 and 90.
    EXPECT_TRUE(near(frames[1]->getPosition(), {x, 1.5f * box.height}));
    engine::Sprite* coins = spriteOf(layer, "coins.png");
    engine::Sprite* diamond = spriteOf(layer, "diamond.png");
    ASSERT_NE(coins, nullptr);
    ASSERT_NE(diamond, nullptr);
    EXPECT_TRUE(near(coins->getPosition(), {x, coins->getContentSize().height / 2 + 25}));
    // The coins picture starts 25 above the bottom edge. The diamond starts at its own height plus
    // 50, which leaves a gap of 25 between two pictures of equal height.
    EXPECT_TRUE(near(diamond->getPosition(), {x, 1.5f * diamond->getContentSize().height + 50}));
    EXPECT_EQ(layer->getMoneyLabel()->getString(), "4321");
    // openHangar sets only the money, so the second balance is the 200 of a new game.
    EXPECT_EQ(layer->getCoinLabel()->getString(), "200");
    EXPECT_TRUE(
        near(layer->getMoneyLabel()->getPosition(), coins->getPosition() - engine::Vec2(0, 30)));
    EXPECT_TRUE(
        near(layer->getCoinLabel()->getPosition(), diamond->getPosition() - engine::Vec2(0, 30)));

    engine::MenuItemImage* add = itemOf(layer, "add_1.png");
    ASSERT_NE(add, nullptr);
    // At 2.5 box heights the add button is centred where a third box would stand, just above the
    // two counters.
    EXPECT_TRUE(near(centreOf(add), {x, 2.5f * box.height}));
    EXPECT_EQ(add->getParent()->getLocalZOrder(), 2);
    engine::MenuItemImage* back = itemOf(layer, "backicon_1.png");
    ASSERT_NE(back, nullptr);
    // The item's box is relative to its menu. Adding the menu's position gives its place on the
    // layer, here the bottom-left corner.
    EXPECT_TRUE(near(back->getBoundingBox().origin + back->getParent()->getPosition(), {0, 0}));
    EXPECT_EQ(back->getParent()->getLocalZOrder(), 2);

    engine::PageView* pages = layer->getPageView();
    EXPECT_EQ(pages->getPageCount(), 6);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_TRUE(pages->isBounceEnabled());
    EXPECT_EQ(pages->getContentSize(), engine::Size(kW, kH));
    // The counter starts at 1 while the page index starts at 0; both mean the first page.
    EXPECT_EQ(layer->getPageCounter(), 1);

    // Six dots 21 apart, the first one highlighted, made from whole image files.
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    engine::SpriteFrame* normal = cache.getSpriteFrameByName("button_normal.png");
    engine::SpriteFrame* selected = cache.getSpriteFrameByName("button_selected.png");
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(normal->getTexture(), texture("button_normal.png"));
    // Together with the texture check this shows that the frame covers the 16 by 16 picture of its
    // own file.
    EXPECT_EQ(normal->getRect().size, engine::Size(16, 16));
    for (int j = 0; j < 6; ++j) {
        SCOPED_TRACE(j);
        auto* dot =
            dynamic_cast<engine::Sprite*>(layer->getChildByTag(PlaneLayer::kFirstDotTag + j));
        ASSERT_NE(dot, nullptr);
        // The row starts at half of what the width leaves after five dots of 16. With a width of
        // 640, for example, the dots would stand at 280, 301 and so on up to 385.
        EXPECT_TRUE(
            near(dot->getPosition(), {(kW - 5 * 16) / 2 + 21.0f * static_cast<float>(j), 180}));
        EXPECT_EQ(dot->getSpriteFrame(), j == 0 ? selected : normal);
    }
    // The tag after the last dot is free, so there is no seventh dot.
    EXPECT_EQ(layer->getChildByTag(PlaneLayer::kFirstDotTag + 6), nullptr);
}

TEST_F(PlaneLayerTest, EachPageShowsItsPlaneFiguresNameAndButton) {
    openHangar();
    const std::map<int, PlaneType> table = Config::sharedConfig()->getPlaneType();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The table is keyed by plane type, which starts at 1. at() throws if a type is missing,
        // so a gap in the table cannot pass unnoticed.
        const PlaneType& row = table.at(i + 1);
        engine::Layout* p = page(i);
        ASSERT_NE(p, nullptr);

        std::vector<CPlayerSprite*> planes = childrenOf<CPlayerSprite>(p);
        ASSERT_EQ(planes.size(), 1u);
        EXPECT_EQ(planes[0]->m_plane.type, i + 1);
        EXPECT_TRUE(near(planes[0]->getPosition(), {0, kH / 2}));
        EXPECT_EQ(planes[0]->getLocalZOrder(), 1);
        // The picture is a child of the plane node. Subtracting the page's world origin turns its
        // world position into page coordinates, so one expectation fits pages in view and pages
        // scrolled away.
        EXPECT_TRUE(near(planes[0]->convertToWorldSpace(planes[0]->m_pSprite->getPosition()) -
                             p->convertToWorldSpace({0, 0}),
                         {kW / 2, kH / 2 + kH / 5}));
        engine::Sprite* panel = spriteOf(p, "fighterbg.png");
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(near(panel->getPosition(), {kW / 2, kH / 2 - 100}));

        // Without upgrades a plane shows health and attack from the table and 0 for the other
        // four.
        const int figures[6] = {row.hp, row.ap, 0, 0, 0, 0};
        for (int k = 0; k < 6; ++k) {
            engine::Sprite* icon = spriteOf(p, "head" + std::to_string(k) + ".png");
            ASSERT_NE(icon, nullptr);
            // Two columns of three, filled downwards: figure 4 is in the right column, second row,
            // at kH / 2 - 40 - 80 = kH / 2 - 120.
            const float y = kH / 2 - 40 - 80.0f * static_cast<float>(k % 3);
            EXPECT_TRUE(near(icon->getPosition(), {k < 3 ? kW / 2 - 160 : kW / 2 + 30, y}));
            // Four of the figures read "0", so a search by text could not tell them apart. The
            // label is found by its place and its text is checked afterwards.
            engine::LabelTTF* figure = nullptr;
            for (engine::LabelTTF* label : childrenOf<engine::LabelTTF>(p)) {
                if (near(label->getPosition(), {k < 3 ? kW / 2 - 80 : kW / 2 + 120, y}))
                    figure = label;
            }
            ASSERT_NE(figure, nullptr) << "figure " << k;
            EXPECT_EQ(figure->getString(), std::to_string(figures[k]));
            EXPECT_FLOAT_EQ(figure->getFontSize(), 32);
        }
        engine::LabelTTF* name = labelOf(p, GameText::planeName(row.type));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getColor(), engine::Color3B::YELLOW);
        EXPECT_TRUE(near(name->getPosition(), {kW / 2 + 30, kH / 2 + 40}));

        engine::MenuItemImage* button = pageButton(i);
        ASSERT_NE(button, nullptr);
        const float H = button->getContentSize().height;
        EXPECT_TRUE(near(button->getParent()->getPosition(), {kW / 2, H / 2 + 10}));
        // A new game owns only the plane of type 1, so the first page starts and the other five
        // sell.
        if (i == 0) {
            EXPECT_EQ(normalPictureOf(button), "start_1.png");
        } else {
            EXPECT_EQ(normalPictureOf(button), "buyplane_1.png");
            EXPECT_EQ(button->getTag(), i);
            // The price label and the arrow both carry tag 10 + i. They do not clash, because the
            // price is a child of the button and the arrow is an item of another menu.
            auto* price = dynamic_cast<engine::LabelTTF*>(button->getChildByTag(10 + i));
            ASSERT_NE(price, nullptr);
            EXPECT_EQ(price->getString(), std::to_string(row.price));
            EXPECT_TRUE(
                near(price->getPosition(), {button->getContentSize().width / 2 - 30, H / 2}));
        }
        ASSERT_NE(arrow(i), nullptr);
        EXPECT_EQ(arrow(i)->getTag(), 10 + i);
        EXPECT_TRUE(near(arrow(i)->getParent()->getPosition(), {kW - 113, kH / 2 + 43}));
    }

    // The planes are live: each fires into a bullet layer of its own.
    platform().advance(1.0);
    // One second is enough for at least one shot, which the count in the bullet layer then shows.
    CPlayerSprite* first = childrenOf<CPlayerSprite>(page(0)).front();
    ASSERT_NE(first->m_pBulletLayer, nullptr);
    EXPECT_EQ(first->m_pBulletLayer->getParent(), first);
    EXPECT_GT(first->m_pBulletLayer->m_iTagCount, 0);
}

TEST_F(PlaneLayerTest, OwnedPagesShowTheOwnedRecord) {
    const std::string save =
        R"([{"index":0,"index0":0,"index1":0,"index2":0,"index3":0,"index4":0,"index5":0,"level":1,"pos":1,"type":1},)"
        R"({"index":1,"index0":3,"index1":2,"index2":4,"index3":5,"index4":6,"index5":7,"level":0,"pos":0,"type":3}])";
    openHangar(2000, &save);
    engine::Layout* p = page(2);
    // The first two texts are health and attack after upgrade levels 3 and 2; the last four are
    // the levels 4 to 7 as saved. All six differ, so a figure taken from the wrong field leaves a
    // text missing.
    const std::vector<std::string> shown = {"1950", "18", "4", "5", "6", "7"};
    for (const std::string& text : shown) EXPECT_NE(labelOf(p, text), nullptr) << text;
    // The record is second in the save but has type 3, so it belongs on page 2. Page 1, type 2,
    // stays on sale: pages go by type, not by place in the list.
    EXPECT_EQ(normalPictureOf(pageButton(2)), "start_1.png");
    EXPECT_EQ(normalPictureOf(pageButton(1)), "buyplane_1.png");
}

TEST_F(PlaneLayerTest, PurchaseWithExactlyThePriceAndWithOneLess) {
    struct Case {
        int money;
        bool bought;
    };
    // The plane of type 2 costs 3000, so the two cases lie on either side of the comparison of
    // balance and price.
    for (const Case& c : std::vector<Case>{{3000, true}, {2999, false}}) {
        SCOPED_TRACE(c.money);
        engine::Director::getInstance().reset();
        restartProcess();
        // Each case begins as a new game. Without this the second one would find the plane bought
        // by the first and would press a start button.
        std::filesystem::remove(writablePath("myplane.json"));
        openHangar(c.money);
        // Read before the tap, so the case with too little money can show that the file keeps
        // exactly the same text.
        const std::string before = saveFile();
        pressArrow();
        ASSERT_EQ(hangar()->getPageView()->getCurrentPageIndex(), 1);
        engine::MenuItemImage* button = pageButton(1);
        tap(button);

        if (!c.bought) {
            ASSERT_EQ(shops().size(), 1u);
            EXPECT_EQ(shops()[0]->getLocalZOrder(), PlaneLayer::kShopZOrder);
            EXPECT_EQ(data()->m_iMoney, c.money);
            // The balance is checked in memory and in storage, as a charge made in only one of
            // them would show up only after a restart.
            EXPECT_EQ(stored("money"), c.money);
            EXPECT_EQ(data()->getHeros().size(), 1u);
            EXPECT_EQ(saveFile(), before);
            EXPECT_EQ(normalPictureOf(button), "buyplane_1.png");
            EXPECT_EQ(hangar()->getMoneyLabel()->getString(), std::to_string(c.money));
            continue;
        }
        EXPECT_TRUE(shops().empty());
        EXPECT_EQ(data()->m_iMoney, 0);
        EXPECT_EQ(stored("money"), 0);
        EXPECT_EQ(hangar()->getMoneyLabel()->getString(), "0");
        EXPECT_EQ(hangar()->getCoinLabel()->getString(), "200");
        ASSERT_EQ(data()->getHeros().size(), 2u);
        EXPECT_EQ(data()->getHeros()[1].type, 2);
        // index is the place in the owned list, counted from 0, while type names the plane.
        EXPECT_EQ(data()->getHeros()[1].index, 1);
        // The file is searched as plain text, so the order of the fields and the lack of spaces
        // are part of the expectation.
        EXPECT_NE(
            saveFile().find(
                R"("index":1,"index0":0,"index1":0,"index2":0,"index3":0,"index4":0,"index5":0,)"
                R"("level":0,"pos":0,"type":2})"),
            std::string::npos);

        // The page turns into an owned page in place.
        auto* price = dynamic_cast<engine::LabelTTF*>(button->getChildByTag(11));
        // The label, tag 10 + 1, stays on the button with its text emptied. On the next visit the
        // page is built as an owned one and has no such label, as checked further down.
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->getString(), "");
        EXPECT_EQ(normalTexture(button), texture("start_1.png"));
        ASSERT_NE(button->getSelectedImage(), nullptr);
        EXPECT_EQ(dynamic_cast<engine::Sprite*>(button->getSelectedImage())->getTexture(),
                  texture("start_1.png"));

        // Pressed again, it starts the level map with the plane shown, paid for once.
        tap(button);
        waitForScreen();
        EXPECT_NE(screen<GameMapLayer>(), nullptr);
        // The selection holds the plane type, 2, not the page index, 1.
        EXPECT_EQ(data()->m_iSelectPlane, 2);
        EXPECT_EQ(data()->m_iMoney, 0);
        EXPECT_EQ(data()->getHeros().size(), 2u);

        // Back in the hangar, and after a restart, the page is an owned page.
        for (bool restart : {false, true}) {
            SCOPED_TRACE(restart ? "after a restart" : "next visit");
            if (restart) {
                engine::Director::getInstance().reset();
                restartProcess();
                launch({kW, kH});
            }
            CGameEvents::startFlipInterface(3);
            waitForScreen();
            ASSERT_NE(hangar(), nullptr);
            EXPECT_EQ(normalPictureOf(pageButton(1)), "start_1.png");
            EXPECT_EQ(pageButton(1)->getChildByTag(11), nullptr);
            EXPECT_EQ(hangar()->getMoneyLabel()->getString(), "0");
        }
    }
}

// A directory where the save belongs: the rename of every save fails. The plane is neither
// paid for nor owned, the player is told, and the page stays on sale.
TEST_F(PlaneLayerTest, APurchaseWhoseSaveFailsChargesNothingOwnsNothingAndSaysSo) {
    openHangar(5000);
    // Done after the hangar is open, so the game has loaded normally and only later saves fail.
    // The file goes first because a file and a directory cannot share a name.
    std::filesystem::remove(writablePath("myplane.json"));
    writeFile(writablePath("myplane.json/blocker"), "");
    pressArrow();
    engine::MenuItemImage* button = pageButton(1);
    tap(button);
    // Memory, storage and label must agree on the full 5000: a failed save leaves no trace of a
    // charge in any of them.
    EXPECT_EQ(data()->m_iMoney, 5000);
    EXPECT_EQ(stored("money"), 5000);
    EXPECT_EQ(hangar()->getMoneyLabel()->getString(), "5000");
    ASSERT_NE(labelOf(hangar(), GameText::get(TextId::NotSaved)), nullptr);
    EXPECT_EQ(data()->getHeros().size(), 1u);
    EXPECT_EQ(normalTexture(button), texture("buyplane_1.png"));
    EXPECT_NE(button->getChildByTag(11), nullptr);

    // Once the save works again, the same button buys the plane, once.
    std::filesystem::remove_all(writablePath("myplane.json"));
    tap(button);
    EXPECT_EQ(data()->getHeros().size(), 2u);
    // The failed attempt must not count: at a price of 3000 one purchase leaves 2000.
    EXPECT_EQ(data()->m_iMoney, 5000 - Config::sharedConfig()->getPlaneType().at(2).price);
    EXPECT_EQ(normalTexture(button), texture("start_1.png"));
}

TEST_F(PlaneLayerTest, WithNoOwnedPlaneEveryPageSellsItsPlane) {
    // A save that is no list gives no planes at all, unlike a missing save, which gives the first
    // plane.
    const std::string save = "this is not a list of planes";
    openHangar(2000, &save);
    ASSERT_TRUE(data()->getHeros().empty());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(normalPictureOf(pageButton(i)), "buyplane_1.png") << i;
    auto* price = dynamic_cast<engine::LabelTTF*>(pageButton(0)->getChildByTag(10));
    ASSERT_NE(price, nullptr);
    // The first plane is free. It can therefore be bought back with any balance, and the money
    // stays at 2000 after the purchase below.
    EXPECT_EQ(price->getString(), "0");
    // The start handler takes no plane that is not owned.
    hangar()->newGame(nullptr);
    waitForScreen();
    // Still the hangar after the wait, so the handler started no change of scene.
    EXPECT_NE(hangar(), nullptr);

    tap(pageButton(0));
    EXPECT_EQ(data()->m_iMoney, 2000);
    // The list was empty, so the purchase makes the plane its first entry.
    ASSERT_EQ(data()->getHeros().size(), 1u);
    EXPECT_EQ(data()->getHeros()[0].type, 1);
    EXPECT_EQ(normalTexture(pageButton(0)), texture("start_1.png"));
    tap(pageButton(0));
    waitForScreen();
    EXPECT_NE(screen<GameMapLayer>(), nullptr);
    EXPECT_EQ(data()->m_iSelectPlane, 1);
}

TEST_F(PlaneLayerTest, ArrowMovesOnFromThePageCounterNotFromThePageShown) {
    openHangar();
    PlaneLayer* layer = hangar();
    pressArrow();
    // A press raises the counter first and then scrolls to the page index one below it: counter 2,
    // index 1.
    EXPECT_EQ(layer->getPageCounter(), 2);
    EXPECT_EQ(layer->getPageView()->getCurrentPageIndex(), 1);

    // A swipe pages the view by itself; the arrow still moves on from its own counter.
    engine::Layout* shown = page(1);
    // The drag starts at a point of the page shown, converted to world coordinates because touches
    // are given in those.
    const engine::Vec2 from = shown->convertToWorldSpace({500, 700});
    platform().touchBegan(from);
    platform().step();
    // Five moves of 60 make a drag of 300 to the left. A step after each one lets the view follow
    // as it would with a finger.
    for (int k = 1; k <= 5; ++k) {
        platform().touchMoved(from - engine::Vec2(60.0f * static_cast<float>(k), 0));
        platform().step();
    }
    platform().touchEnded(from - engine::Vec2(300, 0));
    platform().step();
    platform().advance(0.5);
    EXPECT_EQ(layer->getPageView()->getCurrentPageIndex(), 2);
    // The swipe has taken the view to index 2, but the counter is still 2, which stands for index
    // 1.
    EXPECT_EQ(layer->getPageCounter(), 2);
    pressArrow();
    // The counter goes from 2 to 3 and asks for index 2, the page already in view, so this press
    // moves nothing.
    EXPECT_EQ(layer->getPageCounter(), 3);
    EXPECT_EQ(layer->getPageView()->getCurrentPageIndex(), 2);

    // On the last page the arrow scrolls to the last page again.
    for (int k = 0; k < 5; ++k) pressArrow();
    // Five presses from 3 give 4, 5 and 6, and the last two stay at 6.
    EXPECT_EQ(layer->getPageCounter(), 6);
    EXPECT_EQ(layer->getPageView()->getCurrentPageIndex(), 5);
    // The dots never change.
    auto* first = dynamic_cast<engine::Sprite*>(layer->getChildByTag(PlaneLayer::kFirstDotTag));
    // The last page is in view, yet the first dot still has the highlighted frame.
    EXPECT_EQ(first->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance().getSpriteFrameByName("button_selected.png"));
}

TEST_F(PlaneLayerTest, StartChoosesThePlaneOnThePageShown) {
    const std::string save =
        R"([{"index":0,"index0":0,"index1":0,"index2":0,"index3":0,"index4":0,"index5":0,"level":1,"pos":1,"type":1},)"
        R"({"index":1,"index0":0,"index1":0,"index2":0,"index3":0,"index4":0,"index5":0,"level":0,"pos":0,"type":4}])";
    openHangar(2000, &save);
    // Three presses lead from index 0 to index 3, the page of type 4, which the save owns.
    for (int k = 0; k < 3; ++k) pressArrow();
    ASSERT_EQ(hangar()->getPageView()->getCurrentPageIndex(), 3);
    tap(pageButton(3));
    waitForScreen();
    EXPECT_NE(screen<GameMapLayer>(), nullptr);
    // Type 4 is the second entry of the list and sits at page index 3, so neither of those numbers
    // may end up here.
    EXPECT_EQ(data()->m_iSelectPlane, 4);
    // The choice lives in memory only.
    EXPECT_EQ(stored("selectplane"), -12345);
}

TEST_F(PlaneLayerTest, AddMoneyOpensTheShopAndItsBackLeavesTheHangarAsItWas) {
    openHangar();
    PlaneLayer* layer = hangar();
    const std::size_t children = layer->getChildrenCount();
    tap(itemOf(layer, "add_1.png"));
    ASSERT_EQ(shops().size(), 1u);
    EXPECT_EQ(shops()[0]->getLocalZOrder(), PlaneLayer::kShopZOrder);
    tap(itemOf(shops()[0], "backicon_1.png"));
    EXPECT_TRUE(shops().empty());
    // The count is back where it was, so the shop has been removed and not merely hidden.
    EXPECT_EQ(layer->getChildrenCount(), children);
    // The same object as before: closing the shop did not rebuild the hangar.
    EXPECT_EQ(screen<PlaneLayer>(), layer);
}

TEST_F(PlaneLayerTest, BackReturnsToTheStartMenu) {
    openHangar();
    tap(itemOf(hangar(), "backicon_1.png"));
    waitForScreen();
    EXPECT_NE(screen<StartMenu>(), nullptr);
}

}  // namespace
}  // namespace game::test
