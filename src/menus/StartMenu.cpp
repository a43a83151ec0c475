#include "menus/StartMenu.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>

#include "app/CGameEvents.h"
#include "data/Config.h"
#include "data/GameData.h"
#include "engine/actions/IntervalActions.h"
#include "engine/app/Director.h"
#include "engine/core/Clock.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "menus/MenuKit.h"
#include "engine/core/Random.h"

namespace {

// A fresh draw from the process-wide generator, 0 <= r < 1.
float random01() { return static_cast<float>(static_cast<double>(engine::random::next()) / 2147483648.0); }

// A balance plus a payout; a sum past the int range stays at its end instead of wrapping.
int addBalance(int balance, int payout) {
    int sum = 0;
    if (__builtin_add_overflow(balance, payout, &sum)) return payout > 0 ? INT_MAX : INT_MIN;
    return sum;
}

// Whole minutes of the calendar time, as the reward counts them.
std::tm minuteOf(const std::tm& time) {
    std::tm minute{};
    minute.tm_year = time.tm_year;
    minute.tm_mon = time.tm_mon;
    minute.tm_mday = time.tm_mday;
    minute.tm_wday = time.tm_wday;
    minute.tm_yday = time.tm_yday;
    minute.tm_hour = time.tm_hour;
    minute.tm_min = time.tm_min;
    minute.tm_sec = 0;
    minute.tm_isdst = 0;
    return minute;
}

// The local calendar time of the last claim as stored, with seconds 0 and no daylight saving.
std::tm storedClaimTime() {
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    std::tm stored{};
    stored.tm_year = store.getIntegerForKey("year", 0);
    stored.tm_mon = store.getIntegerForKey("month", 0);
    stored.tm_mday = store.getIntegerForKey("day", 0);
    stored.tm_wday = store.getIntegerForKey("wday", 0);
    stored.tm_yday = store.getIntegerForKey("yday", 0);
    stored.tm_hour = store.getIntegerForKey("hour", 0);
    stored.tm_min = store.getIntegerForKey("minute", 0);
    stored.tm_sec = 0;
    stored.tm_isdst = 0;
    return stored;
}

}  // namespace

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
    background->setScaleX(w / 640.0f);
    background->setScaleY(h / 960.0f);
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

    const std::map<int, PlaneType> planes = Config::sharedConfig()->getPlaneType();
    const auto first = planes.find(1);
    m_pPlane = engine::Sprite::createWithSpriteFrameName(
        first != planes.end() ? first->second.picture : "");
    addChild(m_pPlane, 0, kPlaneTag);
    m_pPlane->setPosition(random01() * 400 + m_pPlane->getContentSize().width / 2, 0);
    m_pPlane->runAction(engine::MoveTo::create(2.0f, {random01() * 400, h + 200}));

    auto* reward =
        engine::MenuItemImage::create("reward_1.png", "reward_2.png", this, &StartMenu::OnGetMoney);
    addChild(MenuKit::menuAt(reward, {w / 2, 150}), 1, kMenuTag);

    const GameData* data = GameData::shareGameData();
    const MenuKit::Counters counters =
        MenuKit::addCountersSideBySide(this, data->m_iMoney, data->m_iCoin);
    m_pMoneyLabel = counters.money;
    m_pCoinLabel = counters.coin;
    return true;
}

void StartMenu::newGame(engine::Ref* /*sender*/) {
    GameData::shareGameData()->m_iGameMode = 1;
    CGameEvents::startFlipInterface(3);
}

void StartMenu::menuCallback(engine::Ref* /*sender*/) {
    GameData::shareGameData()->m_iGameMode = 2;
    CGameEvents::startFlipInterface(3);
}

void StartMenu::Store(engine::Ref* /*sender*/) { CGameEvents::startFlipInterface(4); }

void StartMenu::movePlane(float /*dt*/) {
    if (m_pPlane->getPositionY() <= m_winSize.height) return;
    const engine::Size plane = m_pPlane->getContentSize();
    m_pPlane->setPosition(random01() * 400 + plane.height / 2, 0);
    // The move still running is left alone; a move of 0 s lands at once and the next step
    // brings the plane back to the bottom.
    const float seconds = std::floor(random01() * 10);
    m_pPlane->runAction(
        engine::MoveTo::create(seconds, {random01() * 400 + plane.width, m_winSize.height + 200}));
}

StartMenu::Reward StartMenu::rewardFor(double minutes) {
    // Cut toward zero while still in floating point, so that no out-of-range value is ever
    // converted to int.
    const double diamonds = std::trunc(minutes / 5);
    const double gold = std::trunc(minutes * 10);
    Reward reward;
    if (!(diamonds >= 0) || !(gold >= 0)) return reward;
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
    std::tm stored = storedClaimTime();
    const std::tm now = engine::Clock::localNow();
    std::tm current = minuteOf(now);
    const std::time_t storedSeconds = std::mktime(&stored);
    const std::time_t currentSeconds = std::mktime(&current);
    // Nothing stored reads as the year 1900, which a 32-bit time_t (the browser's) cannot hold:
    // the first claim is the full reward on every platform.
    const double minutes = stored.tm_year < 70 ? std::numeric_limits<double>::infinity()
                                               : std::difftime(currentSeconds, storedSeconds) / 60.0;
    const Reward reward = rewardFor(minutes);

    GameData* data = GameData::shareGameData();
    const int money = addBalance(data->m_iMoney, reward.gold);
    const int coin = addBalance(data->m_iCoin, reward.diamonds);
    m_pMoneyLabel->setString(MenuKit::format(money));
    m_pCoinLabel->setString(MenuKit::format(coin));
    data->setMoney(money);
    data->setCoin(coin);

    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey("year", now.tm_year);
    store.setIntegerForKey("month", now.tm_mon);
    store.setIntegerForKey("day", now.tm_mday);
    store.setIntegerForKey("wday", now.tm_wday);
    store.setIntegerForKey("yday", now.tm_yday);
    store.setIntegerForKey("hour", now.tm_hour);
    store.setIntegerForKey("minute", now.tm_min);
    store.flush();

    char text[64];
    std::snprintf(text, sizeof text, "diamonds:%d\ngold:%d", reward.diamonds, reward.gold);
    MenuKit::showNotice(this, text, MenuKit::kNoticeFont, 24);
}
