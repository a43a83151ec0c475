/*
 * Builds the small pieces the menu screens have in common out of sprites, labels and one-item
 * menus. The counter blocks place frames and icons from the window size and the pictures' own
 * sizes, then hang each balance label on its icon's position, so the icons have to be placed
 * before the labels. What is built goes onto the layer passed in, except the menu, which is left
 * to the caller to add. Nothing is kept between calls.
 */
#include "kit/MenuKit.h"

#include <cstdio>

#include "data/GameText.h"
#include "engine/actions/IntervalActions.h"
#include "engine/app/Director.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr float kCounterFontSize = 24.0f;
// The balance labels sit this far below the centre of their icon.
constexpr float kLabelDrop = 30.0f;

engine::Sprite* addSprite(engine::Node* layer, const char* file, engine::Vec2 position) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    sprite->setPosition(position);
    layer->addChild(sprite, 0);
    return sprite;
}

// The label takes its place from the icon's position, so the icon must be positioned first: one
// centred at y 60 puts its number at y 30.
engine::LabelTTF* addBalance(engine::Node* layer, int value, engine::Vec2 iconPosition) {
    engine::LabelTTF* label =
        engine::LabelTTF::create(MenuKit::format(value), "", kCounterFontSize);
    label->setPosition(iconPosition.x, iconPosition.y - kLabelDrop);
    layer->addChild(label, 0);
    return label;
}

// The money counter's frame along the bottom at `x`, and its icon on it; returns the icon.
engine::Sprite* addMoneyCounter(engine::Node* layer, engine::Sprite* frame, float x) {
    // Half the height as y rests the centred frame's lower edge on the layer's bottom edge.
    frame->setPosition(x, frame->getContentSize().height / 2);
    layer->addChild(frame, 0);
    engine::Sprite* coins = engine::Sprite::create("coins.png");
    coins->setPosition(x, coins->getContentSize().height / 2 + 25);
    layer->addChild(coins, 0);
    return coins;
}

// Both balances under their icons, over the counters' frames of size `frame`.
MenuKit::Counters addBalances(engine::Node* layer, int money, int coin, const engine::Sprite* coins,
                              const engine::Sprite* diamond, engine::Size frame) {
    MenuKit::Counters counters;
    counters.money = addBalance(layer, money, coins->getPosition());
    counters.coin = addBalance(layer, coin, diamond->getPosition());
    counters.frame = frame;
    return counters;
}

}  // namespace

engine::Menu* MenuKit::menuAt(engine::MenuItem* item, engine::Vec2 position) {
    engine::Menu* menu = engine::Menu::createWithItem(item);
    // The item sits at the menu's origin, so the menu's position alone decides where it appears.
    item->setPosition(0, 0);
    menu->setPosition(position);
    return menu;
}

MenuKit::Counters MenuKit::addCountersSideBySide(engine::Node* layer, int money, int coin) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    engine::Sprite* frame = engine::Sprite::create("coinsbg.png");
    const engine::Size box = frame->getContentSize();
    // With a frame 200 wide in a window 640 wide, money stands at 530 and diamonds at 320: the
    // frames span 430 to 630 and 220 to 420, leaving 10 between them and 10 at the right.
    const float moneyX = win.width - box.width / 2 - 10;
    const float coinX = win.width - 1.5f * box.width - 20;

    engine::Sprite* coins = addMoneyCounter(layer, frame, moneyX);
    addSprite(layer, "coinsbg.png", {coinX, box.height / 2});
    engine::Sprite* diamond = engine::Sprite::create("diamond.png");
    diamond->setPosition(coinX, diamond->getContentSize().height / 2 + 20);
    layer->addChild(diamond, 0);
    return addBalances(layer, money, coin, coins, diamond, box);
}

MenuKit::Counters MenuKit::addCountersStacked(engine::Node* layer, int money, int coin) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    engine::Sprite* frame = engine::Sprite::create("coinsbg.png");
    const engine::Size box = frame->getContentSize();
    const float x = win.width - box.width / 2;

    engine::Sprite* coins = addMoneyCounter(layer, frame, x);
    engine::Sprite* upper = engine::Sprite::create("coinsbg.png");
    // One and a half heights puts this frame's lower edge exactly on the upper edge of the money
    // frame: frames 80 high are centred at 40 and 120.
    upper->setPosition(x, 1.5f * upper->getContentSize().height);
    layer->addChild(upper, 0);
    engine::Sprite* diamond = engine::Sprite::create("diamond.png");
    diamond->setPosition(x, 1.5f * diamond->getContentSize().height + 50);
    layer->addChild(diamond, 0);
    return addBalances(layer, money, coin, coins, diamond, box);
}

engine::LabelTTF* MenuKit::showNotice(engine::Node* layer, const std::string& text,
                                      const std::string& font, float size,
                                      const engine::Color3B& color) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    const engine::Vec2 centre(win.width / 2, win.height / 2);

    engine::Sprite* frame = engine::Sprite::create("kuang.png");
    frame->setPosition(centre);
    // The frame's z 1 lies over children at z 0, while the text's z 100 also clears higher ones,
    // such as a menu at z 10.
    layer->addChild(frame, 1);
    frame->runAction(engine::FadeOut::create(kNoticeSeconds));

    engine::LabelTTF* label =
        engine::LabelTTF::create(text, font, size, engine::Size(), engine::TextAlign::Center);
    label->setColor(color);
    label->setPosition(centre);
    layer->addChild(label, 100);
    label->runAction(engine::FadeOut::create(kNoticeSeconds));
    return label;
}

engine::LabelTTF* MenuKit::showNotSaved(engine::Node* layer) {
    return showNotice(layer, GameText::get(TextId::NotSaved), "Arial", 32, engine::Color3B::RED);
}

std::string MenuKit::format(int value) {
    char text[16];
    // The longest int, -2147483648, needs 11 characters and the terminator, so 16 are enough.
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}
