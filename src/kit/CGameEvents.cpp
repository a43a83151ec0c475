#include "kit/CGameEvents.h"

#include "engine/app/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace {
constexpr float kCrossFadeSeconds = 0.5f;

CGameEvents::Screens s_screens;
}  // namespace

void CGameEvents::setScreens(const Screens& screens) { s_screens = screens; }

engine::Layer* CGameEvents::createCoinShop() {
    return s_screens.createCoinShop != nullptr ? s_screens.createCoinShop() : nullptr;
}

void CGameEvents::startFlipInterface(int scene) {
    if (!isSceneNumber(scene)) return;
    engine::Scene* next = engine::Scene::create();
    if (next == nullptr) return;
    if (s_screens.create != nullptr) {
        if (engine::Layer* screen = s_screens.create(scene)) next->addChild(screen);
    }
    // The cross-fade keeps input off for its 0.5 s, which is ample time for the workers to
    // decode what the next screens show, so that no later build waits for a decode.
    if (s_screens.preloadAround != nullptr) s_screens.preloadAround(scene);
    engine::Director::getInstance().replaceScene(
        engine::TransitionCrossFade::create(kCrossFadeSeconds, next));
}
