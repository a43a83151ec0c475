/*
 * Draws a full-screen shop over its parent: a background, six rows built from a fixed table, the
 * two balances and a back button. A press on a row's button goes to buy, which notes the row's tag
 * and, unless a process-wide flag says there is a store, shows a notice; no balance changes. The
 * flag is not tied to one shop, so it can be set before a shop is created.
 */
#include "menus/MoneyLayer.h"

#include <array>

#include "data/GameData.h"
#include "data/GameText.h"
#include "engine/app/Director.h"
#include "engine/core/Singleton.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemImage.h"
#include "kit/Backdrop.h"
#include "kit/MenuKit.h"

namespace {

struct Package {
    const char* amount;
    const char* price;
};

// The order here is the order on screen, top first, and entry r gets button tag r + 1. A list
// shorter than kPackageCount would still compile and leave null strings for the label calls in
// init.
constexpr std::array<Package, MoneyLayer::kPackageCount> kPackages{{
    {"1000", "$0.99"},
    {"2500", "$1.99"},
    {"7000", "$4.99"},
    {"15000", "$9.99"},
    {"30000", "$19.99"},
    {"80000", "$49.99"},
}};

bool s_storeAvailable = false;
// The flag is a plain static that a reset of the singletons would otherwise leave as it was, so
// the hook clears it.
const engine::Singletons::ResetHook kNoStoreOnReset{[] { s_storeAvailable = false; }};

constexpr const char* kFont = "Arial";
constexpr float kFontSize = 24.0f;

}  // namespace

MoneyLayer* MoneyLayer::create() { return engine::createAutoreleased<MoneyLayer>(); }

bool MoneyLayer::init() {
    if (!Layer::init()) return false;
    const engine::Size win = engine::Director::getInstance().getWinSize();
    const float W = win.width;
    const float H = win.height;

    engine::Sprite* background = engine::Sprite::create("moneybg1.png");
    background->setPosition(W / 2, H / 2);
    Backdrop::stretch(background, win);
    addChild(background);

    engine::Sprite* panel = engine::Sprite::create("abil.png");
    panel->setPosition(W / 2, H / 2);
    addChild(panel);

    engine::Sprite* title = engine::Sprite::create("purchase.png");
    title->setPosition(W / 2, H / 2 + 280);
    addChild(title);

    auto* back = engine::MenuItemImage::create("backicon_1.png", "backicon_2.png", this,
                                               &MoneyLayer::toMainLayer);
    addChild(MenuKit::menuAt(back, {50, 50}), 10);

    for (int r = 0; r < kPackageCount; ++r) {
        // Rows are 90 apart: in a window 800 high the first stands at 590 and the sixth at 400 +
        // 190 - 450 = 140.
        const float y = H / 2 + 190 - 90.0f * static_cast<float>(r);
        const Package& package = kPackages[static_cast<std::size_t>(r)];

        engine::Sprite* frame = engine::Sprite::create("kuang.png");
        frame->setPosition(W / 2, y);
        addChild(frame);
        engine::Sprite* gold = engine::Sprite::create("gold.png");
        gold->setPosition(150, y);
        addChild(gold);
        engine::Sprite* mark = engine::Sprite::create("mark.png");
        mark->setPosition(180, y);
        addChild(mark);

        engine::LabelTTF* amount = engine::LabelTTF::create(
            package.amount, kFont, kFontSize, engine::Size(), engine::TextAlign::Center);
        amount->setColor(engine::Color3B::YELLOW);
        amount->setPosition(W / 2, y);
        addChild(amount);

        // The price is tilted up to the right across the mark.
        engine::LabelTTF* price = engine::LabelTTF::create(package.price, kFont, kFontSize);
        price->setColor(engine::Color3B::BLACK);
        price->setPosition(180, y);
        price->setRotation(-45);
        addChild(price);

        auto* button =
            engine::MenuItemImage::create("buy_1.png", "buy_2.png", this, &MoneyLayer::buy);
        // Tags start at 1 because getLastPackage uses 0 for no press yet.
        button->setTag(r + 1);
        addChild(MenuKit::menuAt(button, {W - button->getContentSize().width / 2 - 90, y}));
    }

    const GameData* data = GameData::shareGameData();
    const MenuKit::Counters counters =
        MenuKit::addCountersSideBySide(this, data->m_iMoney, data->m_iCoin);
    m_pMoneyLabel = counters.money;
    m_pCoinLabel = counters.coin;

    // The shop covers the whole screen, so the buttons of the screen below must not take the
    // touches that land on it.
    setTouchEnabled(true);
    return true;
}

// The parent may hold the last reference, so code added after the removal must not use the shop's
// members.
void MoneyLayer::toMainLayer(engine::Ref* /*sender*/) { removeFromParentAndCleanup(true); }

// A sender that is not a node leaves the last tag as it was, yet the notice still appears when
// there is no store.
void MoneyLayer::buy(engine::Ref* sender) {
    // No purchase is made: the package is only read.
    if (auto* item = dynamic_cast<engine::Node*>(sender)) m_iLastPackage = item->getTag();
    if (!s_storeAvailable) {
        MenuKit::showNotice(this, GameText::get(TextId::NotAvailable), MenuKit::kNoticeFont, 26);
    }
}

void MoneyLayer::setStoreAvailable(bool available) { s_storeAvailable = available; }

bool MoneyLayer::isStoreAvailable() { return s_storeAvailable; }

bool MoneyLayer::onTouchBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) { return true; }
