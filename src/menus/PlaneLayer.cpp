/*
 * Builds a paged screen of planes on which one is bought or taken into a level. init adds one page
 * per entry of the plane table, and the other methods rely on page index i standing for plane type
 * i + 1. The records in GameData decide what is owned: addPage picks button and figures by them,
 * buy switches a page's button over to newGame once the record is saved, and newGame checks again
 * before leaving for the level map. The arrow follows its own 1-based counter, while newGame asks
 * the page view which page is current.
 */
#include "menus/PlaneLayer.h"

#include <map>
#include <optional>
#include <vector>

#include "battle/actors/CPlayerSprite.h"
#include "data/Config.h"
#include "data/GameData.h"
#include "data/GameText.h"
#include "engine/app/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/MenuItemImage.h"
#include "kit/Backdrop.h"
#include "kit/CGameEvents.h"
#include "kit/MenuKit.h"
#include "menus/MoneyLayer.h"

namespace {

constexpr float kPageSeconds = 0.2f;
constexpr const char* kDotNormal = "button_normal.png";
constexpr const char* kDotSelected = "button_selected.png";
constexpr float kDotSize = 16.0f;

// Stores the top-left 16 x 16 of an image file as a frame named after the file.
void addDotFrame(const char* file) {
    // The dots are later created by frame name, so both files must pass through here first; a file
    // that does not load adds no frame.
    engine::Texture* texture = engine::TextureCache::getInstance().addImage(file);
    if (texture == nullptr) return;
    engine::SpriteFrameCache::getInstance().addSpriteFrame(
        engine::SpriteFrame::create(texture, engine::Rect(0, 0, kDotSize, kDotSize)), file);
}

engine::Sprite* addSprite(engine::Node* parent, const char* file, float x, float y, int z) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    sprite->setPosition(x, y);
    parent->addChild(sprite, z);
    return sprite;
}

}  // namespace

engine::Scene* PlaneLayer::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    // A layer that fails to set up still yields a scene, just an empty one; null means that the
    // scene itself was not made.
    if (PlaneLayer* layer = PlaneLayer::create()) scene->addChild(layer);
    return scene;
}

PlaneLayer* PlaneLayer::create() { return engine::createAutoreleased<PlaneLayer>(); }

bool PlaneLayer::init() {
    if (!Layer::init()) return false;
    const engine::Size win = engine::Director::getInstance().getWinSize();
    const float w = win.width;
    const float h = win.height;

    engine::Sprite* background = engine::Sprite::create("mainbg.png");
    Backdrop::stretch(background, win);
    background->setAnchorPoint({0, 0});
    background->setPosition(0, 0);
    addChild(background, 0, 1);
    engine::Sprite* glow = engine::Sprite::create("guang.png");
    glow->setPosition(w / 2, h / 2);
    addChild(glow, 0, 1);

    const GameData* data = GameData::shareGameData();
    const MenuKit::Counters counters =
        MenuKit::addCountersStacked(this, data->m_iMoney, data->m_iCoin);
    m_pMoneyLabel = counters.money;
    m_pCoinLabel = counters.coin;

    // The button sits above the counters, measured by their frame.
    const engine::Size box = counters.frame;
    auto* add =
        engine::MenuItemImage::create("add_1.png", "add_2.png", this, &PlaneLayer::menuCallback);
    // The factor 2.5 puts the button in the middle of a third frame-high row: with a frame 40 high
    // that is y = 100, where two rows end at 80.
    addChild(MenuKit::menuAt(add, {w - box.width / 2, 2.5f * box.height}), 2);

    m_pPageView = engine::PageView::create();
    m_pPageView->setTouchEnabled(true);
    m_pPageView->setBounceEnabled(true);
    m_pPageView->setContentSize(win);
    m_pPageView->setPosition(0, 0);
    m_pPageView->setCurrentPageIndex(0);
    addChild(m_pPageView, 0);

    // The count is kept because newGame and scorll limit their page numbers by it.
    m_iPlaneCount = static_cast<int>(Config::sharedConfig()->getPlaneType().size());
    for (int i = 0; i < m_iPlaneCount; ++i) addPage(i);
    addPageDots(m_iPlaneCount);

    auto* back =
        engine::MenuItemImage::create("backicon_1.png", "backicon_2.png", this, &PlaneLayer::close);
    const engine::Size backSize = back->getContentSize();
    addChild(MenuKit::menuAt(back, {backSize.width / 2, backSize.height / 2}), 2);

    m_iPageCounter = 1;
    return true;
}

void PlaneLayer::addPage(int index) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    const float w = win.width;
    const float h = win.height;
    engine::Layout* page = engine::Layout::create();
    // The page goes in before the table is searched, so a type missing from the table leaves an
    // empty page and the later pages keep index = type - 1.
    m_pPageView->insertPage(page, index);

    const int type = index + 1;
    // A named copy of the table keeps `row` valid for the whole method, however the getter hands
    // the table out.
    const std::map<int, PlaneType> table = Config::sharedConfig()->getPlaneType();
    const auto row = table.find(type);
    if (row == table.end()) return;

    if (CPlayerSprite* plane = CPlayerSprite::create(type)) {
        plane->setPosition((plane->getContentSize().width - w) / 2, h / 2);
        page->addChild(plane, 1);
    }
    addSprite(page, "fighterbg.png", w / 2, h / 2 - 100, 0);

    // An owned plane shows the figures of its record, which the battle flies too.
    const std::optional<PlaneType> hero = GameData::shareGameData()->getHero(type);
    const bool owned = hero.has_value();
    const PlaneType& figures = owned ? *hero : row->second;
    // values[k] belongs to icons[k], so both lists must keep the same order.
    const int values[6] = {figures.hp,     figures.ap,     figures.index2,
                           figures.index3, figures.index4, figures.index5};
    const char* icons[6] = {"head0.png", "head1.png", "head2.png",
                            "head3.png", "head4.png", "head5.png"};
    for (int k = 0; k < 6; ++k) {
        // The first three figures fill the left column and the last three the right, each from the
        // top: k = 4 is the second row on the right, at h / 2 - 120.
        const bool left = k < 3;
        const float y = h / 2 - 40 - 80.0f * static_cast<float>(k % 3);
        addSprite(page, icons[k], left ? w / 2 - 160 : w / 2 + 30, y, 1);
        engine::LabelTTF* figure = engine::LabelTTF::create(
            MenuKit::format(values[k]), "", 32, engine::Size(), engine::TextAlign::Center);
        figure->setPosition(left ? w / 2 - 80 : w / 2 + 120, y);
        page->addChild(figure, 0);
    }

    engine::LabelTTF* name =
        engine::LabelTTF::create(GameText::planeName(row->second.type), MenuKit::kNoticeFont, 32,
                                 engine::Size(), engine::TextAlign::Center);
    name->setColor(engine::Color3B::YELLOW);
    name->setPosition(w / 2 + 30, h / 2 + 40);
    page->addChild(name, 0);

    engine::MenuItemImage* button = nullptr;
    if (owned) {
        button =
            engine::MenuItemImage::create("start_1.png", "start_2.png", this, &PlaneLayer::newGame);
    } else {
        button = engine::MenuItemImage::create("buyplane_1.png", "buyplane_2.png", this,
                                               &PlaneLayer::buy);
        // buy gets the plane type back from this tag as tag + 1, so the two must change together.
        button->setTag(index);
        const engine::Size size = button->getContentSize();
        engine::LabelTTF* price =
            engine::LabelTTF::create(MenuKit::format(row->second.price), MenuKit::kNoticeFont, 24,
                                     engine::Size(), engine::TextAlign::Center);
        price->setPosition(size.width / 2 - 30, size.height / 2);
        // buy finds this label again as type + 9, which is the same number: index 2 is type 3, and
        // 10 + 2 = 3 + 9.
        button->addChild(price, 1, 10 + index);
    }
    page->addChild(MenuKit::menuAt(button, {w / 2, button->getContentSize().height / 2 + 10}), 1,
                   kButtonMenuTag);

    auto* arrow = engine::MenuItemImage::create("nextplane_1.png", "nextplane_2.png", this,
                                                &PlaneLayer::scorll);
    arrow->setTag(10 + index);
    page->addChild(MenuKit::menuAt(arrow, {w - 113, h / 2 + 43}), 2);
}

void PlaneLayer::addPageDots(int count) {
    const float w = engine::Director::getInstance().getWinSize().width;
    addDotFrame(kDotNormal);
    addDotFrame(kDotSelected);
    for (int j = 0; j < count; ++j) {
        engine::Sprite* dot = engine::Sprite::createWithSpriteFrameName(kDotNormal);
        const float d = dot->getContentSize().width;
        // Dots stand one dot width plus 5 apart: with w = 480 and dots 16 wide the first is at
        // (480 - 80) / 2 = 200 and the next at 221.
        dot->setPosition((w - 5 * d) / 2 + static_cast<float>(j) * (d + 5), 180);
        addChild(dot, 0, kFirstDotTag + j);
    }
    // With a count of 0 there is no dot to find, and the cast of null skips the highlight.
    if (auto* first = dynamic_cast<engine::Sprite*>(getChildByTag(kFirstDotTag)))
        first->setSpriteFrame(kDotSelected);
}

bool PlaneLayer::findPlane(int type) const {
    return GameData::shareGameData()->getHero(type).has_value();
}

void PlaneLayer::close(engine::Ref* /*sender*/) {
    CGameEvents::startFlipInterface(CGameEvents::kStartMenu);
}

void PlaneLayer::menuCallback(engine::Ref* /*sender*/) { openShop(); }

void PlaneLayer::openShop() {
    if (MoneyLayer* shop = MoneyLayer::create()) addChild(shop, kShopZOrder);
}

void PlaneLayer::buy(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::MenuItemImage*>(sender);
    if (button == nullptr) return;
    const int type = button->getTag() + 1;
    const std::map<int, PlaneType> table = Config::sharedConfig()->getPlaneType();
    const auto row = table.find(type);
    if (row == table.end()) return;

    GameData* data = GameData::shareGameData();
    const int money = data->m_iMoney;
    const int price = row->second.price;
    // Having exactly the price is enough; with less, the shop opens and neither the balance nor
    // the page is touched.
    if (money < price) {
        openShop();
        return;
    }
    // The plane is saved before the price is taken; a save that fails charges nothing, owns
    // nothing and says so, and the page stays on sale.
    if (!data->buyHero(row->second, price)) {
        MenuKit::showNotSaved(this);
        return;
    }
    // The balance is read again here, since `money` above still holds the amount from before the
    // purchase.
    m_pMoneyLabel->setString(MenuKit::format(data->m_iMoney));

    // The page becomes an owned page in place: no price, the start picture, and the start
    // handler, so a second press cannot buy the plane again.
    if (auto* label = dynamic_cast<engine::LabelTTF*>(button->getChildByTag(type + 9)))
        label->setString("");
    // The page is not rebuilt. Its figures can stay because they were drawn from the same table
    // row that was handed to buyHero.
    engine::SpriteFrame* start = engine::SpriteFrame::createWithImageFile("start_1.png");
    button->setNormalSpriteFrame(start);
    button->setSelectedSpriteFrame(start);
    button->setCallback(this, &PlaneLayer::newGame);
}

void PlaneLayer::newGame(engine::Ref* /*sender*/) {
    int k = m_pPageView->getCurrentPageIndex();
    // The upper limit comes first, so an empty table gives k = -1, which the next line lifts to 0;
    // findPlane(1) then decides.
    if (k > m_iPlaneCount - 1) k = m_iPlaneCount - 1;
    if (k < 0) k = 0;
    // The page view may already be heading for another page when a start button is pressed;
    // a plane that is not owned is never taken into battle.
    if (!findPlane(k + 1)) return;
    // Page index k is plane type k + 1, and the choice is stored before the change of screen
    // starts.
    GameData::shareGameData()->setSelcetPlane(k + 1);
    CGameEvents::startFlipInterface(CGameEvents::kLevelMap);
}

void PlaneLayer::scorll(engine::Ref* /*sender*/) {
    // With three planes, three presses take the counter from 1 to 2, 3 and again 3, which scrolls
    // to page indexes 1, 2 and 2.
    m_iPageCounter = m_iPageCounter < m_iPlaneCount ? m_iPageCounter + 1 : m_iPlaneCount;
    // An empty table makes the counter 0 above; setting it to 1 keeps the page index below from
    // becoming -1.
    if (m_iPageCounter <= 0) m_iPageCounter = 1;
    m_pPageView->scrollToPage(m_iPageCounter - 1, kPageSeconds);
}
