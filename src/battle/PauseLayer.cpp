/*
 * Builds a touch-blocking panel over a battle that the HUD's pause handler has already stopped, so
 * init() pauses nothing itself. Both button handlers undo that pause, resuming the Director, the
 * effects and the music, and take the layer away; only back() also switches to the level map.
 */
#include "battle/PauseLayer.h"

#include "battle/CGameOver.h"
#include "engine/app/Director.h"
#include "engine/core/RefPtr.h"
#include "engine/platform/Audio.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItemImage.h"
#include "kit/CGameEvents.h"
#include "kit/MenuKit.h"

PauseLayer* PauseLayer::create() { return engine::createAutoreleased<PauseLayer>(); }

bool PauseLayer::init() {
    // A failed base set-up ends here, before an advertisement is requested; CGameOver::init()
    // carries on instead.
    if (!Layer::init()) return false;
    const engine::Size win = engine::Director::getInstance().getWinSize();

    engine::Sprite* panel = engine::Sprite::create("pausebg.png");
    panel->setPosition(win.width / 2, win.height / 2);
    // Order -1 keeps the picture behind both menus, which are added at 0.
    addChild(panel, -1);

    auto* resume = engine::MenuItemImage::create("continue_1.png", "continue_2.png", this,
                                                 &PauseLayer::nextCallback);
    addChild(MenuKit::menuAt(resume, {win.width / 2, win.height / 2 + 40}), 0);
    auto* leave =
        engine::MenuItemImage::create("back_1.png", "back_2.png", this, &PauseLayer::back);
    addChild(MenuKit::menuAt(leave, {win.width / 2, win.height / 2 - 40}), 0);

    setTouchEnabled(true);
    showAdmob();
    return true;
}

bool PauseLayer::onTouchBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) { return true; }

void PauseLayer::nextCallback(engine::Ref* /*sender*/) {
    // Removal may drop the last reference to this layer.
    engine::RefPtr<PauseLayer> self(this);
    removeFromParentAndCleanup(true);
    engine::Director::getInstance().resume();
    engine::Audio& audio = engine::Audio::getInstance();
    audio.resumeAllEffects();
    audio.resumeBackgroundMusic();
}

void PauseLayer::back(engine::Ref* /*sender*/) {
    // Keeps the layer alive until the handler returns, as in nextCallback().
    engine::RefPtr<PauseLayer> self(this);
    engine::Director::getInstance().resume();
    engine::Audio& audio = engine::Audio::getInstance();
    audio.resumeAllEffects();
    audio.resumeBackgroundMusic();
    // Unlike CGameOver::back(), this starts no title music.
    CGameEvents::startFlipInterface(CGameEvents::kLevelMap);
    removeFromParentAndCleanup(true);
}

void PauseLayer::showAdmob() { CGameOver::showAdmob(); }
