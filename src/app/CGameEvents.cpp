#include "app/CGameEvents.h"

#include "app/ScreenRegistry.h"
#include "engine/app/Director.h"
#include "engine/scene/Scene.h"

namespace {
constexpr float kCrossFadeSeconds = 0.5f;
}

void CGameEvents::startFlipInterface(int scene) {
    if (!ScreenRegistry::isSceneNumber(scene)) return;
    engine::Scene* next = engine::Scene::create();
    if (next == nullptr) return;
    if (engine::Layer* screen = ScreenRegistry::createScreen(scene)) next->addChild(screen);
    // The cross-fade keeps input off for its 0.5 s, which is ample time for the workers to
    // decode what the next screens show, so that no later build waits for a decode.
    ScreenRegistry::preloadPicturesAround(scene);
    engine::Director::getInstance().replaceScene(
        engine::TransitionCrossFade::create(kCrossFadeSeconds, next));
}
