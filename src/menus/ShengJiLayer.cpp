/*
 * Shows the owned planes as pages and raises their six ability levels for money. The bars, prices
 * and buttons belong to the layer and not to the pages, so one set serves all planes: scorll
 * changes m_iCurPlane, and updateData refills the rows from that plane's record. m_iCurPlane is a
 * 1-based position in the list from getHeros, not a plane type. A press on a row goes to onBuy,
 * which raises the level in a copy of the record, hands the copy and the price to GameData, and
 * then redraws from what GameData holds.
 */
#include "menus/ShengJiLayer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "battle/actors/CPlayerSprite.h"
#include "data/GameData.h"
#include "data/GameText.h"
#include "engine/app/Director.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/MenuItemImage.h"
#include "kit/Backdrop.h"
#include "kit/CGameEvents.h"
#include "kit/MenuKit.h"
#include "menus/MoneyLayer.h"

namespace {

struct Ability {
    TextId label;
    const char* icon;
    int basePrice;
};

// The position in this table is the row number used throughout: as the button's tag, as the offset
// of the price and bar tags, and as the index in levelOf and setLevel. The order must therefore
// match index0 to index5 there.
constexpr std::array<Ability, ShengJiLayer::kAbilityCount> kAbilities{{
    {TextId::AbilityHp, "head0.png", 10000},
    {TextId::AbilityAp, "head1.png", 300},
    {TextId::AbilityDefend, "head2.png", 400},
    {TextId::AbilityWingman, "head3.png", 1000},
    {TextId::AbilityMissile, "head4.png", 2000},
    {TextId::AbilitySpeed, "head5.png", 3000},
}};

constexpr float kPageSeconds = 0.2f;

// Row 0 is at the top: in a window 800 high it stands at 490 and row 5 at 40.
float rowY(int row, float h) { return h / 2 + 90 - 90.0f * static_cast<float>(row); }

// The price of the next level from `level`, also shown at the highest level. Levels are kept
// within 0 to 10, which keeps the product far inside an int.
int priceOf(int row, int level) {
    // The price grows by one base price per level: row 0 costs 10000 at level 0, 40000 at level 3
    // and 110000 at level 10.
    return ShengJiLayer::basePrice(row) * (std::clamp(level, 0, ShengJiLayer::kMaxLevel) + 1);
}

void setLevel(PlaneType& plane, int row, int level) {
    // The pointers keep the same order as the list in levelOf. The row is used as an index
    // directly, so callers must pass 0 to kAbilityCount - 1; onBuy makes sure of that before it
    // calls.
    int* levels[ShengJiLayer::kAbilityCount] = {&plane.index0, &plane.index1, &plane.index2,
                                                &plane.index3, &plane.index4, &plane.index5};
    *levels[row] = level;
}

}  // namespace

engine::Scene* ShengJiLayer::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    // When the layer cannot be set up, the caller gets a scene without children rather than null.
    if (ShengJiLayer* layer = ShengJiLayer::create()) scene->addChild(layer);
    return scene;
}

ShengJiLayer* ShengJiLayer::create() { return engine::createAutoreleased<ShengJiLayer>(); }

int ShengJiLayer::basePrice(int row) {
    // A row outside the table gets 0, which makes priceOf 0 for it as well.
    if (row < 0 || row >= kAbilityCount) return 0;
    return kAbilities[static_cast<std::size_t>(row)].basePrice;
}

int ShengJiLayer::levelOf(const PlaneType& plane, int row) {
    const int levels[kAbilityCount] = {plane.index0, plane.index1, plane.index2,
                                       plane.index3, plane.index4, plane.index5};
    if (row < 0 || row >= kAbilityCount) return 0;
    return levels[row];
}

bool ShengJiLayer::init() {
    if (!Layer::init()) return false;
    const engine::Size win = engine::Director::getInstance().getWinSize();
    const float w = win.width;
    const float h = win.height;

    engine::Sprite* background = engine::Sprite::create("upbg.png");
    background->setPosition(w / 2, h / 2);
    Backdrop::stretch(background, win);
    addChild(background, 0);
    engine::Sprite* panel = engine::Sprite::create("abil.png");
    panel->setPosition(w / 2, h / 2 - 100);
    addChild(panel, 0);
    engine::Sprite* title = engine::Sprite::create("abilitys.png");
    title->setPosition(w / 2, h / 2 + 180);
    addChild(title, 0);

    m_pPageView = engine::PageView::create();
    m_pPageView->setTouchEnabled(true);
    m_pPageView->setBounceEnabled(true);
    m_pPageView->setContentSize(win);
    m_pPageView->setCurrentPageIndex(0);
    m_pPageView->setPosition(0, 0);
    addChild(m_pPageView, 0);
    const std::vector<PlaneType> heros = GameData::shareGameData()->getHeros();
    // Pages follow the order of the records, so page index i goes with m_iCurPlane = i + 1.
    for (std::size_t i = 0; i < heros.size(); ++i) addPage(heros[i], static_cast<int>(i));

    m_iCurPlane = 1;
    // The rows start with the first record's levels, which match page 0 and m_iCurPlane = 1, so
    // they need no update when a plane is owned.
    for (int row = 0; row < kAbilityCount; ++row)
        addRow(row, heros.empty() ? 0 : levelOf(heros.front(), row));
    // Without an owned plane there is no level to show.
    if (heros.empty()) updateData();

    auto* previous = engine::MenuItemImage::create("nextplane_1.png", "nextplane_2.png", this,
                                                   &ShengJiLayer::scorll);
    // The same arrow picture is mirrored to point the other way; scorll tells the two apart by
    // tag.
    previous->setScaleX(-1);
    previous->setTag(kPreviousTag);
    addChild(MenuKit::menuAt(previous, {60, h - 180}), 2);
    auto* next = engine::MenuItemImage::create("nextplane_1.png", "nextplane_2.png", this,
                                               &ShengJiLayer::scorll);
    next->setTag(kNextTag);
    addChild(MenuKit::menuAt(next, {w - 60, h - 180}), 2);
    auto* back = engine::MenuItemImage::create("backicon_1.png", "backicon_2.png", this,
                                               &ShengJiLayer::toMainLayer);
    const engine::Size backSize = back->getContentSize();
    addChild(MenuKit::menuAt(back, {backSize.width / 2, backSize.height / 2}), 10);

    const GameData* data = GameData::shareGameData();
    const MenuKit::Counters counters =
        MenuKit::addCountersStacked(this, data->m_iMoney, data->m_iCoin);
    m_pMoneyLabel = counters.money;
    m_pCoinLabel = counters.coin;
    return true;
}

void ShengJiLayer::addPage(const PlaneType& plane, int index) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    engine::Layout* page = engine::Layout::create();
    m_pPageView->insertPage(page, index);

    engine::Sprite* frame = engine::Sprite::create("planebg3.png");
    frame->setPosition(win.width / 2, win.height - frame->getContentSize().height / 2 - 80);
    page->addChild(frame, 0);

    if (CPlayerSprite* sprite = CPlayerSprite::create(plane.type)) {
        // The body stands at h/5 in the screen-sized plane node; this puts its top edge 120
        // below the top of the page.
        const float body = sprite->m_pSprite->getContentSize().height;
        // In a window 800 high with a body 100 high, y is 800 - 50 - 160 - 120 = 470. The body's
        // centre is then at 470 + 160 = 630 and its top edge at 680, which is 120 below the top.
        sprite->setPosition((sprite->getContentSize().width - win.width) / 2,
                            win.height - body / 2 - win.height / 5 - 120);
        page->addChild(sprite, 0);
    }
}

void ShengJiLayer::addRow(int row, int level) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    const float w = win.width;
    const float y = rowY(row, win.height);
    const Ability& ability = kAbilities[static_cast<std::size_t>(row)];

    engine::Sprite* frame = engine::Sprite::create("kuang.png");
    frame->setPosition(w / 2, y);
    addChild(frame, 0);
    engine::Sprite* icon = engine::Sprite::create(ability.icon);
    icon->setPosition(icon->getContentSize().width / 2 + 80, y);
    addChild(icon, 0);
    engine::LabelTTF* label =
        engine::LabelTTF::create(GameText::get(ability.label), MenuKit::kNoticeFont, 24,
                                 engine::Size(), engine::TextAlign::Center);
    label->setPosition(w / 2 - 120, y + 30);
    addChild(label, 1);

    engine::Sprite* barFrame = engine::Sprite::create("ge1.png");
    barFrame->setPosition(barFrame->getContentSize().width + 40, y - 10);
    addChild(barFrame, 10);
    engine::Sprite* fill = engine::Sprite::create("ge2.png");
    engine::ProgressTimer* bar = engine::ProgressTimer::create(fill);
    bar->setType(engine::ProgressTimer::Type::Bar);
    // A midpoint at x = 0 and a change rate in x alone make the bar grow from its left end at full
    // height.
    bar->setMidpoint({0, 1});
    bar->setBarChangeRate({1, 0});
    bar->setPosition(fill->getContentSize().width + 40, y - 10);
    // One level is 10 percent, so level 7 fills 70 percent and level 10 the whole bar.
    bar->setPercentage(static_cast<float>(level) * 10);
    addChild(bar, 10, kFirstBarTag + row);

    auto* raise = engine::MenuItemImage::create("up_1.png", "up_2.png", this, &ShengJiLayer::onBuy);
    raise->setTag(row);
    const float x = w - raise->getContentSize().width / 2 - 90;
    addChild(MenuKit::menuAt(raise, {x, y}), 0);
    engine::LabelTTF* price =
        engine::LabelTTF::create(MenuKit::format(priceOf(row, level)), MenuKit::kNoticeFont, 24,
                                 engine::Size(), engine::TextAlign::Center);
    // The price shares the button's centre and lies over it through its z-order of 1 against 0.
    price->setPosition(x, y);
    addChild(price, 1, kFirstPriceTag + row);
}

void ShengJiLayer::updateData() {
    const std::vector<PlaneType> heros = GameData::shareGameData()->getHeros();
    // When m_iCurPlane names no record, as with an empty list, the prices go blank and the bars
    // empty instead of the vector being read out of range.
    const bool hasPlane = m_iCurPlane >= 1 && m_iCurPlane <= static_cast<int>(heros.size());
    for (int row = 0; row < kAbilityCount; ++row) {
        const int level =
            hasPlane ? levelOf(heros[static_cast<std::size_t>(m_iCurPlane - 1)], row) : 0;
        if (auto* price = dynamic_cast<engine::LabelTTF*>(getChildByTag(kFirstPriceTag + row))) {
            price->setString(hasPlane ? MenuKit::format(priceOf(row, level)) : "");
        }
        if (auto* bar = dynamic_cast<engine::ProgressTimer*>(getChildByTag(kFirstBarTag + row))) {
            bar->setPercentage(static_cast<float>(level) * 10);
        }
    }
}

void ShengJiLayer::scorll(engine::Ref* sender) {
    auto* arrow = dynamic_cast<engine::Node*>(sender);
    // Only the next arrow's tag means forward; any other sender counts as a step back.
    const bool forward = arrow != nullptr && arrow->getTag() == kNextTag;
    const int owned = static_cast<int>(GameData::shareGameData()->getHeros().size());
    // The ends hold instead of wrapping round: with two planes, a step on from plane 2 gives 3 and
    // is set back to 2, and a step back from plane 1 gives 0 and is set to 1.
    m_iCurPlane += forward ? 1 : -1;
    if (m_iCurPlane <= 0) m_iCurPlane = 1;
    // With no owned plane the current plane stays 1, which names no record.
    if (owned > 0 && m_iCurPlane > owned) m_iCurPlane = owned;
    m_pPageView->scrollToPage(m_iCurPlane - 1, kPageSeconds);
    updateData();
}

void ShengJiLayer::onBuy(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (button == nullptr) return;
    const int row = button->getTag();
    const std::vector<PlaneType> heros = GameData::shareGameData()->getHeros();
    // Both indexes are checked before use: the row for the level pointers in setLevel, and the
    // current plane for the list of records.
    if (row < 0 || row >= kAbilityCount || m_iCurPlane < 1 ||
        m_iCurPlane > static_cast<int>(heros.size()))
        return;

    // This is a copy, so raising its level below changes no stored record until buyUpgrade takes
    // it.
    PlaneType plane = heros[static_cast<std::size_t>(m_iCurPlane - 1)];
    const int level = levelOf(plane, row);
    const int price = priceOf(row, level);
    GameData* data = GameData::shareGameData();
    const int money = data->m_iMoney;
    if (money < price) {
        if (MoneyLayer* shop = MoneyLayer::create()) addChild(shop, kShopZOrder);
        return;
    }
    // This stop keeps levels from passing kMaxLevel, because setLevel writes whatever it is given.
    if (level >= kMaxLevel) {
        MenuKit::showNotice(this, GameText::get(TextId::MaximumLevel), "Arial", 32,
                            engine::Color3B::RED);
        return;
    }
    // Row 1 at level 2, for example, costs 300 * 3 = 900 and is handed over as level 3, whose next
    // price is 1200.
    setLevel(plane, row, level + 1);
    // The level is saved before the price is taken; a save that fails charges nothing and
    // says so.
    if (!data->buyUpgrade(plane, price)) MenuKit::showNotSaved(this);
    // Success and failure both come through here. Rows and balance are read from GameData and not
    // from `plane`, so a level that was not saved is not shown.
    updateData();
    m_pMoneyLabel->setString(MenuKit::format(data->m_iMoney));
}

void ShengJiLayer::toMainLayer(engine::Ref* /*sender*/) {
    CGameEvents::startFlipInterface(CGameEvents::kStartMenu);
}
