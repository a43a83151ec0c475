/*
 * Builds the main menu screen and carries out what its buttons do. init puts the pictures, menus,
 * plane and balance labels in place once; after that a 0.1 s timer drives the plane while button
 * presses arrive as callbacks. Three of the buttons only request a change of screen, two of them
 * after writing the game mode into the shared GameData. The reward button turns the time since the
 * last claim into a payout, adds it to the balances in GameData and refreshes the two labels kept
 * from init.
 */
#include "menus/StartMenu.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>

#include "data/Config.h"
#include "data/GameData.h"
#include "data/GameText.h"
#include "data/RewardClock.h"
#include "engine/actions/IntervalActions.h"
#include "engine/app/Director.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "kit/Backdrop.h"
#include "kit/CGameEvents.h"
#include "kit/MenuKit.h"

namespace {

// A fresh draw from the process-wide generator, 0 <= r < 1.
float random01() {
    return static_cast<float>(static_cast<double>(engine::random::next()) / 2147483648.0);
}

}  // namespace

// Returns null only when the scene itself cannot be made; if the layer fails, the caller gets a
// scene without a menu in it.
engine::Scene* StartMenu::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (StartMenu* layer = StartMenu::create()) scene->addChild(layer);
    return scene;
}

StartMenu* StartMenu::create() { return engine::createAutoreleased<StartMenu>(); }

bool StartMenu::init() {
    if (!Layer::init()) return false;
    m_winSize = engine::Director::getInstance().getWinSize();
    const float w = m_winSize.width;
    const float h = m_winSize.height;

    engine::Sprite* background = engine::Sprite::create("mainbg.png");
    background->setAnchorPoint({0, 0});
    background->setPosition(0, 0);
    Backdrop::stretch(background, m_winSize);
    addChild(background, 0, 1);

    engine::Sprite* title = engine::Sprite::create("tile.png");
    title->setPosition(w / 2, h - title->getContentSize().height - 100);
    addChild(title, 0);

    auto* start =
        engine::MenuItemImage::create("start_1.png", "start_2.png", this, &StartMenu::newGame);
    auto* bossMode = engine::MenuItemImage::create("bossmode_1.png", "bossmode_2.png", this,
                                                   &StartMenu::menuCallback);
    auto* abilities = engine::MenuItemImage::create("abilities_1.png", "abilities_2.png", this,
                                                    &StartMenu::Store);
    engine::Menu* column = engine::Menu::create(start, bossMode, abilities);
    column->alignItemsVerticallyWithPadding(20);
    addChild(column, 1, kMenuTag);

    schedule(&StartMenu::movePlane, 0.1f);

    // Kept in a local because `first` is an iterator into this map and is read below. The flying
    // plane takes its picture from key 1, whatever the player owns.
    const std::map<int, PlaneType> planes = Config::sharedConfig()->getPlaneType();
    const auto first = planes.find(1);
    m_pPlane = engine::Sprite::createWithSpriteFrameName(
        first != planes.end() ? first->second.picture : "");
    addChild(m_pPlane, 0, kPlaneTag);
    m_pPlane->setPosition(random01() * 400 + m_pPlane->getContentSize().width / 2, 0);
    // The target lies 200 above the top so that movePlane, which waits for y to exceed the screen
    // height, is sure to see the plane pass.
    m_pPlane->runAction(engine::MoveTo::create(2.0f, {random01() * 400, h + 200}));

    auto* reward =
        engine::MenuItemImage::create("reward_1.png", "reward_2.png", this, &StartMenu::OnGetMoney);
    addChild(MenuKit::menuAt(reward, {w / 2, 150}), 1, kMenuTag);

    const GameData* data = GameData::shareGameData();
    // The labels get the balances as plain numbers here and do not follow later changes, so
    // OnGetMoney has to set their text itself.
    const MenuKit::Counters counters =
        MenuKit::addCountersSideBySide(this, data->m_iMoney, data->m_iCoin);
    m_pMoneyLabel = counters.money;
    m_pCoinLabel = counters.coin;
    return true;
}

void StartMenu::newGame(engine::Ref* /*sender*/) {
    // Written before the screen change is requested, so the mode is already in place for whatever
    // reads it next.
    GameData::shareGameData()->m_iGameMode = 1;
    CGameEvents::startFlipInterface(CGameEvents::kHangar);
}

void StartMenu::menuCallback(engine::Ref* /*sender*/) {
    GameData::shareGameData()->m_iGameMode = 2;
    CGameEvents::startFlipInterface(CGameEvents::kHangar);
}

void StartMenu::Store(engine::Ref* /*sender*/) {
    CGameEvents::startFlipInterface(CGameEvents::kUpgrade);
}

void StartMenu::movePlane(float /*dt*/) {
    if (m_pPlane->getPositionY() <= m_winSize.height) return;
    const engine::Size plane = m_pPlane->getContentSize();
    m_pPlane->setPosition(random01() * 400 + plane.height / 2, 0);
    // The move still running is left alone; a move of 0 s lands at once and the next step
    // brings the plane back to the bottom.
    const float seconds = std::floor(random01() * 10);
    // With seconds cut to a whole number, a draw of 0.37 gives a 3 s flight and one below 0.1
    // gives 0 s. The target is again 200 above the top, which lets the next pass be noticed.
    m_pPlane->runAction(
        engine::MoveTo::create(seconds, {random01() * 400 + plane.width, m_winSize.height + 200}));
}

// Pays one diamond per 5 minutes and 10 gold per minute, each cut on its own: 12.7 minutes give 2
// diamonds and 127 gold.
StartMenu::Reward StartMenu::rewardFor(double minutes) {
    // Cut toward zero while still in floating point, so that no out-of-range value is ever
    // converted to int.
    const double diamonds = std::trunc(minutes / 5);
    const double gold = std::trunc(minutes * 10);
    Reward reward;
    // Written as negated comparisons so that a NaN, which fails every comparison, also pays
    // nothing. Both values are tested because -3 minutes cut to -0 diamonds, which passes, but to
    // -30 gold, which does not.
    if (!(diamonds >= 0) || !(gold >= 0)) return reward;
    // Gold reaches its limit first: 200 minutes still pay 40 diamonds and 2000 gold, while 201
    // minutes would make 2010 gold and so pay both limits.
    if (diamonds > kMaxDiamonds || gold > kMaxGold) {
        reward.diamonds = kMaxDiamonds;
        reward.gold = kMaxGold;
        return reward;
    }
    reward.diamonds = static_cast<int>(diamonds);
    reward.gold = static_cast<int>(gold);
    return reward;
}

void StartMenu::OnGetMoney(engine::Ref* /*sender*/) {
    // One reading of the clock serves both the payout and the stored claim time, so no time is
    // lost or paid twice between the two.
    const std::tm now = engine::Clock::localNow();
    const Reward reward = rewardFor(RewardClock::minutesSinceLastClaim(now));

    GameData* data = GameData::shareGameData();
    const int money = GameData::saturatingAdd(data->m_iMoney, reward.gold);
    const int coin = GameData::saturatingAdd(data->m_iCoin, reward.diamonds);
    m_pMoneyLabel->setString(MenuKit::format(money));
    m_pCoinLabel->setString(MenuKit::format(coin));
    {
        // The balances and the claim's time in one transaction: a kill leaves all of the claim
        // or none of it, never a torn date.
        engine::KeyValueStore::Batch claim;
        // These writes must stay inside the block, within the lifetime of `claim`, to belong to
        // its transaction.
        data->setMoney(money);
        data->setCoin(coin);
        // Stored even when the payout is zero, and the cut-off remainder is not carried over: a
        // claim after 4.9 minutes pays 49 gold and no diamonds.
        RewardClock::storeClaim(now);
    }

    MenuKit::showNotice(this, GameText::idleReward(reward.diamonds, reward.gold),
                        MenuKit::kNoticeFont, 24);
}
