/*
 * Draws the battle's heads-up display: the small-plane count, the hit-point bar and the pause
 * button. Count and bar are polled every frame from the game data and the published player, so
 * code that changes those values need not notify the display. A tap on the button and a pause
 * requested from outside both go through the toggle to the same handler, which stops the director
 * and the sound and then raises the pause layer.
 */
#include "battle/CGameMessage.h"

#include <cstdio>

#include "battle/CGameManager.h"
#include "battle/PauseLayer.h"
#include "battle/actors/CPlayerSprite.h"
#include "data/GameData.h"
#include "engine/app/Director.h"
#include "engine/platform/Audio.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/MenuItemToggle.h"

CGameMessage* CGameMessage::create() { return engine::createAutoreleased<CGameMessage>(); }

bool CGameMessage::init() {
    if (!Layer::init()) return false;
    const engine::Size win = engine::Director::getInstance().getWinSize();

    m_pSmallPlaneLabel =
        engine::LabelAtlas::create("0123456789", "greennum.png", kDigitWidth, kDigitHeight, '0');
    if (m_pSmallPlaneLabel != nullptr) {
        m_pSmallPlaneLabel->setString("0");
        addChild(m_pSmallPlaneLabel, 0);
        m_pSmallPlaneLabel->setPosition(40, 120);
    }

    // Both looks of the toggle are the same picture: a press only pauses.
    engine::MenuItemImage* first = engine::MenuItemImage::create("pause.png", "pause.png");
    engine::MenuItemImage* second = engine::MenuItemImage::create("pause.png", "pause.png");
    auto* toggle =
        engine::MenuItemToggle::createWithTarget(this, &CGameMessage::pause, {first, second});
    toggle->setPosition(0, 0);
    engine::Menu* menu = engine::Menu::create({toggle});
    const engine::Size button = first->getContentSize();
    menu->setPosition(win.width - button.width / 2 - 10, button.height / 2);
    addChild(menu, 1, kPauseMenuTag);

    engine::Sprite* frame = engine::Sprite::create("myhpbg.png");
    frame->setPosition(win.width / 2, 40);
    // Frame and bar share one z-order, so the frame has to be added first to lie behind the bar.
    addChild(frame, kHpZOrder, kHpFrameTag);

    m_pHpBar = engine::ProgressTimer::create(engine::Sprite::create("blood.png"));
    m_pHpBar->setType(engine::ProgressTimer::Type::Bar);
    m_pHpBar->setPercentage(100);
    // A midpoint at the left edge and a change rate of 1 across, 0 down make the bar shrink
    // towards the left at full height.
    m_pHpBar->setMidpoint(engine::Vec2(0, 0.5f));
    m_pHpBar->setBarChangeRate(engine::Vec2(1, 0));
    m_pHpBar->setPosition(win.width / 2 + 1, 32);
    addChild(m_pHpBar, kHpZOrder);

    scheduleUpdate();
    return true;
}

void CGameMessage::update(float /*dt*/) {
    showScore();
    showHp();
}

void CGameMessage::showScore() {
    if (m_pSmallPlaneLabel == nullptr) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", GameData::shareGameData()->m_iSmallPlane);
    m_pSmallPlaneLabel->setString(text);
}

// Turns hit points into percent: 30 of 40 gives 75. Without a player the bar keeps its last value.
void CGameMessage::showHp() {
    const CPlayerSprite* player = CGameManager::m_pPlayer;
    if (player == nullptr) return;
    // A plane without full hit points (a type missing from the table) would divide by zero;
    // its bar shows empty instead of a meaningless value.
    const double percentage =
        player->m_iMaxHp > 0 ? static_cast<double>(player->m_iHp) / player->m_iMaxHp * 100.0 : 0.0;
    m_pHpBar->setPercentage(static_cast<float>(percentage));
}

bool CGameMessage::pauseRunningBattle() {
    CGameMessage* hud = CGameManager::m_pGameMessage;
    engine::Director& director = engine::Director::getInstance();
    // An already paused game is left alone, so a second request cannot stack another pause layer.
    if (hud == nullptr || director.isPaused()) return false;
    engine::Node* battle = hud->getParent();
    // The battle must sit directly in the running scene; in a cross-fade the running scene is the
    // transition, so the request is refused.
    if (battle == nullptr || battle->getParent() == nullptr ||
        battle->getParent() != director.getRunningScene()) {
        return false;
    }
    auto* menu = dynamic_cast<engine::Menu*>(hud->getChildByTag(kPauseMenuTag));
    // A hidden or disabled menu refuses the request just as it would refuse a tap.
    if (menu == nullptr || !menu->isVisible() || !menu->isEnabled()) return false;
    for (engine::Node* child : menu->getChildren()) {
        auto* toggle = dynamic_cast<engine::MenuItemToggle*>(child);
        if (toggle == nullptr || !toggle->isEnabled() || !toggle->isVisible()) continue;
        // Through the button itself, so that its look turns as on a tap.
        toggle->activate();
        // True means the button was activated; the handler still makes its own check for a pending
        // scene switch.
        return true;
    }
    return false;
}

void CGameMessage::pause(engine::Ref* /*sender*/) {
    // A battle on its way out is not paused: the pause would stop the cross-fade as well.
    if (!CGameManager::isShown(this)) return;
    engine::Director::getInstance().pause();
    engine::Audio& audio = engine::Audio::getInstance();
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
    // The layer goes on the battle rather than on this display, so its z-order ranks it among the
    // battle's parts.
    if (engine::Node* battle = getParent()) {
        if (PauseLayer* layer = PauseLayer::create()) battle->addChild(layer, kPauseLayerZOrder);
    }
}
