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
    engine::Director::getInstance().replaceScene(engine::TransitionCrossFade::create(kCrossFadeSeconds, next));
}
