#include "battle/CGameOver.h"

#include "battle/CGameManager.h"
#include "battle/CGameMessage.h"
#include "battle/actors/CPlayerSprite.h"
#include "data/GameData.h"
#include "data/GameText.h"
#include "engine/app/Director.h"
#include "engine/core/RefPtr.h"
#include "engine/platform/Audio.h"
#include "engine/platform/JavaBridge.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemImage.h"
#include "kit/CGameEvents.h"
#include "kit/MenuKit.h"

#ifndef WINGFIRE_ACTIVITY_CLASS
#error "WINGFIRE_ACTIVITY_CLASS must name the app's activity class (set by the build)"
#endif

namespace {

constexpr const char* kTitleMusic = "Music/Title.mp3";
constexpr const char* kActivityGetter = "MyActivity";
constexpr const char* kActivityGetterSignature = "()Ljava/lang/Object;";
constexpr const char* kShowMethod = "showInterstitial";
constexpr const char* kShowSignature = "(Ljava/lang/String;)V";

void addButton(engine::Node* layer, const char* normal, const char* pressed, CGameOver* target,
               void (CGameOver::*handler)(engine::Ref*), engine::Vec2 at) {
    auto* item = engine::MenuItemImage::create(normal, pressed, target, handler);
    layer->addChild(MenuKit::menuAt(item, at), 1);
}

// The score lines sit under the panel's buttons, one below the other.
void addScoreLine(engine::Node* layer, const std::string& text, int line, engine::Color3B color) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    engine::LabelTTF* label = engine::LabelTTF::create(text, MenuKit::kNoticeFont, 30,
                                                       engine::Size(), engine::TextAlign::Center);
    label->setColor(color);
    label->setPosition(win.width / 2, win.height / 2 - 115 - 40.0f * static_cast<float>(line));
    layer->addChild(label, 1, CGameOver::kScoreLineTag + line);
}

int scoreOfBattle() {
    const CPlayerSprite* player = CGameManager::m_pPlayer;
    return player != nullptr ? player->m_iScore : 0;
}

}  // namespace

CGameOver* CGameOver::create() { return engine::createAutoreleased<CGameOver>(); }

const char* CGameOver::activityClassName() { return WINGFIRE_ACTIVITY_CLASS; }

bool CGameOver::init() {
    // The result layer is shown even when the base set-up reports a failure.
    (void)Layer::init();

    // Outside a battle there is no plane to revive: the layer then only offers to go back.
    const CPlayerSprite* player = CGameManager::m_pPlayer;
    if (player != nullptr && player->m_bWin) {
        buildVictoryPanel();
    } else {
        buildDefeatPanel(player != nullptr && player->m_iLives >= 1);
    }

    setTouchEnabled(true);
    engine::Director::getInstance().pause();
    engine::Audio& audio = engine::Audio::getInstance();
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
    showAdmob();
    return true;
}

bool CGameOver::onTouchBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) { return true; }

void CGameOver::buildVictoryPanel() {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    engine::Sprite* panel = engine::Sprite::create("win.png");
    panel->setPosition(win.width / 2, win.height / 2);
    addChild(panel, 0);

    GameData* data = GameData::shareGameData();
    data->setSmallPlane(data->m_iSmallPlane + 1);
    // The HUD refreshes only while the game runs, and the game is paused from now on: it
    // shows the new count at once.
    if (CGameMessage* hud = CGameManager::m_pGameMessage) hud->showScore();
    addButton(this, "continue_1.png", "continue_2.png", this, &CGameOver::back,
              {win.width / 2, win.height / 2 - 50});
    const int score = scoreOfBattle();
    addScoreLine(this, GameText::scoreLine(score), 0, engine::Color3B::WHITE);
    const int previousBest = data->getBestScore(data->m_iCurLevel);
    if (data->recordScore(data->m_iCurLevel, score)) {
        addScoreLine(this, GameText::get(TextId::NewBest), 1, engine::Color3B::YELLOW);
    } else {
        addScoreLine(this, GameText::bestLine(previousBest), 1, engine::Color3B::YELLOW);
    }
    // Only a win of the highest open level opens the next; replaying an older one does not.
    if (data->m_iCurLevel >= data->m_iMaxLevel) data->setMapMaxLevel(data->m_iCurLevel + 1);
}

void CGameOver::buildDefeatPanel(bool canRevive) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    engine::Sprite* panel = engine::Sprite::create("fail.png");
    panel->setPosition(win.width / 2, win.height / 2);
    addChild(panel, 0);
    addScoreLine(this, GameText::scoreLine(scoreOfBattle()), 0, engine::Color3B::WHITE);

    if (!canRevive) {
        addButton(this, "continue_1.png", "continue_2.png", this, &CGameOver::back,
                  {win.width / 2, win.height / 2 - 50});
        return;
    }
    addButton(this, "back_1.png", "back_2.png", this, &CGameOver::back,
              {win.width / 2 - 120, win.height / 2 - 50});
    addButton(this, "relive_1.png", "relive_2.png", this, &CGameOver::nextCallback,
              {win.width / 2 + 120, win.height / 2 - 50});
}

void CGameOver::back(engine::Ref* /*sender*/) {
    // Removal may drop the last reference to this layer.
    engine::RefPtr<CGameOver> self(this);
    engine::Director::getInstance().resume();
    engine::Audio& audio = engine::Audio::getInstance();
    audio.resumeAllEffects();
    audio.resumeBackgroundMusic();
    // The title music comes back whatever the audio setting says.
    audio.playBackgroundMusic(kTitleMusic, true);
    CGameEvents::startFlipInterface(CGameEvents::kLevelMap);
    removeFromParentAndCleanup(true);
}

void CGameOver::nextCallback(engine::Ref* /*sender*/) {
    GameData* data = GameData::shareGameData();
    const int money = data->m_iMoney;
    const int diamonds = data->m_iCoin;
    const int lives = CGameManager::m_pPlayer != nullptr ? CGameManager::m_pPlayer->m_iLives : 0;

    if (money >= kReviveMoney && lives >= 1) {
        data->setMoney(money - kReviveMoney);
        revive();
    } else if (diamonds >= kReviveDiamonds && lives >= 1) {
        data->setCoin(diamonds - kReviveDiamonds);
        revive();
    } else if (engine::Node* battle = getParent()) {
        // The layer stays and the game stays paused: the player may buy and press relive again.
        if (engine::Layer* shop = CGameEvents::createCoinShop())
            battle->addChild(shop, kShopZOrder);
    }
}

void CGameOver::revive() {
    engine::RefPtr<CGameOver> self(this);
    engine::Director::getInstance().resume();
    engine::Audio& audio = engine::Audio::getInstance();
    audio.resumeAllEffects();
    audio.resumeBackgroundMusic();
    removeFromParentAndCleanup(true);

    CPlayerSprite* player = CGameManager::m_pPlayer;
    player->m_bWin = false;
    // The death already took its life; the revival only restores the plane for play.
    player->initAttrWithDie();
    player->setTouchEnabled(true);
}

void CGameOver::showAdmob() {
    engine::JavaBridge& bridge = engine::JavaBridge::getInstance();
    const char* activityClass = activityClassName();

    engine::JavaBridge::Method getter;
    engine::JavaBridge::Object activity = nullptr;
    if (bridge.getStaticMethodInfo(getter, activityClass, kActivityGetter,
                                   kActivityGetterSignature)) {
        activity = bridge.callStaticObjectMethod(getter);
    }
    engine::JavaBridge::Method show;
    const bool showFound = bridge.getMethodInfo(show, activityClass, kShowMethod, kShowSignature);
    engine::JavaBridge::Object text = bridge.newStringUTF("show");
    // An instance method called on no object would take the app down, so a getter that found
    // no activity requests nothing.
    if (getter.found && showFound && activity != nullptr) {
        bridge.callVoidMethod(activity, show, text);
    }
    bridge.deleteLocalRef(text);
    bridge.deleteLocalRef(activity);
}
