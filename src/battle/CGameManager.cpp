#include "battle/CGameManager.h"

#include <cstdio>
#include <optional>

#include "battle/CFirstBattleHint.h"
#include "battle/CGameMap.h"
#include "battle/CGameMessage.h"
#include "battle/CGameOver.h"
#include "battle/actors/CBulletManager.h"
#include "battle/actors/CEffect.h"
#include "battle/actors/CEnemyManager.h"
#include "battle/actors/CItemManager.h"
#include "battle/actors/CPlayerSprite.h"
#include "data/Config.h"
#include "data/GameData.h"
#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Log.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"

CPlayerSprite* CGameManager::m_pPlayer = nullptr;
CBulletManager* CGameManager::m_pBulletManager = nullptr;
CEnemyManager* CGameManager::m_pEnemyManager = nullptr;
CItemManager* CGameManager::m_pItemManager = nullptr;
CGameMap* CGameManager::m_pGameMap = nullptr;
CGameMessage* CGameManager::m_pGameMessage = nullptr;

namespace {

// Clears a published pointer only while it names a part of `battle`, so that a battle leaving
// the stage never blanks the parts of one that was built after it. Called while the parts are
// still children, so the pointer is live.
template <class T>
void clearIfOwn(T*& published, const engine::Node* battle) {
    if (published != nullptr && published->getParent() == battle) published = nullptr;
}

}  // namespace

engine::Scene* CGameManager::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (CGameManager* layer = CGameManager::create()) scene->addChild(layer);
    return scene;
}

CGameManager* CGameManager::create() { return engine::createAutoreleased<CGameManager>(); }

CGameManager::CGameManager() = default;
// A battle layer that was built but never shown still leaves no pointer to its parts behind.
CGameManager::~CGameManager() { clearPublishedParts(); }

void CGameManager::clearPublishedParts() {
    clearIfOwn(m_pPlayer, this);
    clearIfOwn(m_pBulletManager, this);
    clearIfOwn(m_pEnemyManager, this);
    clearIfOwn(m_pItemManager, this);
    clearIfOwn(m_pGameMap, this);
    clearIfOwn(m_pGameMessage, this);
}

bool CGameManager::init() {
    if (!Layer::init()) return false;
    m_bWingmanReady = true;
    m_fWingmanCooldown = 0.0f;

    GameData* data = GameData::shareGameData();
    if (Config::sharedConfig()->getAudioState()) {
        char music[32];
        std::snprintf(music, sizeof music, "Music/Stage%d.mp3", data->m_iCurLevel % 3 + 1);
        engine::Audio::getInstance().playBackgroundMusic(music, true);
    }

    // Every actor may explode or drop an item from its first frame on.
    CEffect::sharedExplosion();
    CEffect::sharedGold();

    m_pGameMap = CGameMap::create();
    addChild(m_pGameMap, kMapTag, kMapTag);
    m_pItemManager = CItemManager::create();
    addChild(m_pItemManager, kItemTag, kItemTag);
    m_pBulletManager = CBulletManager::create();
    addChild(m_pBulletManager, kBulletTag, kBulletTag);
    m_pEnemyManager = CEnemyManager::create();
    addChild(m_pEnemyManager, kEnemyTag, kEnemyTag);
    m_pPlayer = CPlayerSprite::create(data->m_iSelectPlane);
    // The plane flies with the upgrades paid for on it, as the hangar shows them; a plane that
    // is not owned (a damaged store) flies the table's figures.
    if (m_pPlayer != nullptr) {
        if (std::optional<PlaneType> owned = data->getHero(data->m_iSelectPlane))
            m_pPlayer->setOwnedFigures(*owned);
    }
    addChild(m_pPlayer, kPlayerTag, kPlayerTag);
    m_pGameMessage = CGameMessage::create();
    addChild(m_pGameMessage, kMessageTag, kMessageTag);

    auto* button =
        engine::MenuItemImage::create("buwinman.png", "buwinman.png", this, &CGameManager::shoot);
    button->setTag(kWingmanButtonTag);
    const engine::Size buttonSize = button->getContentSize();
    button->setPosition(buttonSize.width / 2, buttonSize.height / 2 + 10);
    engine::Menu* menu = engine::Menu::create({button});
    menu->setPosition(0, 0);
    addChild(menu, 6, kWingmanMenuTag);
    CFirstBattleHint::showIfDue(this);

    scheduleUpdate();

    // The listener hangs on the player node so that it takes the player's place in the
    // drawing order: the wingman button in front of it gets its touches first.
    if (m_pPlayer != nullptr) {
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
            return onTouchBegan(t, e);
        };
        listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
        engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
            listener, m_pPlayer);
    }
    return true;
}

void CGameManager::onExit() {
    Layer::onExit();
    clearPublishedParts();
    for (int tag = kMapTag; tag <= kMessageTag; ++tag) removeChildByTag(tag, true);
}

void CGameManager::shoot(engine::Ref* /*sender*/) {
    GameData* data = GameData::shareGameData();
    const int count = data->m_iSmallPlane;
    // The platform's log, never standard output: that may be the control channel's answers.
    engine::Log::write("cout==" + std::to_string(count));
    if (count <= 0 || !m_bWingmanReady) return;

    m_fWingmanCooldown = kWingmanSeconds;
    data->setSmallPlane(count - 1);

    // The cooldown can run out a frame before the removal timer fires; wingmen of an earlier
    // call go now, so that the new call's removal takes exactly its own five.
    unschedule(&CGameManager::remove);
    removeWingmen();

    const engine::Size win = engine::Director::getInstance().getWinSize();
    for (std::size_t i = 0; i < m_wingmen.size(); ++i) {
        CPlayerSprite* wingman = CPlayerSprite::create(CPlayerSprite::kWingmanType);
        if (wingman == nullptr) continue;
        wingman->setTouchEnabled(false);
        const engine::Size body = wingman->m_pSprite->getContentSize();
        const float pw = body.width;
        const float ph = body.height;
        const engine::Vec2 places[] = {
            {win.width / 2 + pw / 2, 2 * ph + 80}, {win.width / 2 - pw / 2, 2 * ph + 80},
            {win.width / 2 - pw, ph + 70},         {win.width / 2, ph + 70},
            {win.width / 2 + pw, ph + 70},
        };
        wingman->m_pSprite->setPosition(places[i]);
        addChild(wingman, kPlayerTag, kWingmanMenuTag + static_cast<int>(i));
        m_wingmen[i] = wingman;
    }
    scheduleOnce(&CGameManager::remove, kWingmanSeconds);
}

void CGameManager::remove(float /*dt*/) { removeWingmen(); }

void CGameManager::removeWingmen() {
    for (engine::RefPtr<CPlayerSprite>& wingman : m_wingmen) {
        if (wingman && wingman->getParent() == this) removeChild(wingman.get(), true);
        wingman = nullptr;
    }
}

bool CGameManager::isShown(const engine::Node* part) {
    // During a cross-fade neither of its scenes is the running one; a switch asked for in this
    // frame starts its fade at the frame's end.
    return part != nullptr && part->getScene() != nullptr &&
           engine::Stage::getInstance().getNextScene() == nullptr;
}

void CGameManager::update(float dt) {
    m_fWingmanCooldown -= dt;
    m_bWingmanReady = m_fWingmanCooldown < 0;

    // A victory flight that ends after the player left wins nothing.
    if (!isShown(this)) return;
    if (m_pPlayer == nullptr || !m_pPlayer->m_bWin || !m_pPlayer->m_pSprite->isVisible()) return;
    m_pPlayer->initAttrWithWin();
    // The step never runs again, so the result layer is raised once.
    unscheduleAllCallbacks();
    addChild(CGameOver::create(), kResultZOrder);
}

namespace {

// A paused battle (the pause or the result panel is up) takes no steering, not even from a
// finger that was already down when it paused.
bool isSteerable() { return !engine::Director::getInstance().isPaused(); }

}  // namespace

bool CGameManager::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    return m_pPlayer != nullptr && isSteerable() && m_pPlayer->onTouchBegan(touch, event);
}

void CGameManager::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (m_pPlayer != nullptr && isSteerable()) {
        m_pPlayer->onTouchMoved(touch, event);
        CFirstBattleHint::dismiss(this);
    }
}

void CGameManager::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    if (m_pPlayer != nullptr && isSteerable()) m_pPlayer->onTouchEnded(touch, event);
}
