#include "app/ScreenRegistry.h"

#include <array>

#include "battle/CGameManager.h"
#include "menus/GameMapLayer.h"
#include "menus/PlaneLayer.h"
#include "menus/ShengJiLayer.h"
#include "menus/StartMenu.h"

namespace {

std::array<ScreenRegistry::Factory, ScreenRegistry::kLastScene> s_overrides;

// The screens of the game by scene number. A number whose screen does not exist yet shows an
// empty scene.
ScreenRegistry::Factory builtInFactory(int scene) {
    switch (scene) {
        case 1:
            return [] { return static_cast<engine::Layer*>(StartMenu::create()); };
        case 2:
            return [] { return static_cast<engine::Layer*>(GameMapLayer::create()); };
        case 3:
            return [] { return static_cast<engine::Layer*>(PlaneLayer::create()); };
        case 4:
            return [] { return static_cast<engine::Layer*>(ShengJiLayer::create()); };
        case 5:
            return [] { return static_cast<engine::Layer*>(CGameManager::create()); };
        default:
            return {};
    }
}

}  // namespace

engine::Layer* ScreenRegistry::createScreen(int scene) {
    if (!isSceneNumber(scene)) return nullptr;
    Factory factory = s_overrides[static_cast<std::size_t>(scene - kFirstScene)];
    if (!factory) factory = builtInFactory(scene);
    return factory ? factory() : nullptr;
}

void ScreenRegistry::setFactory(int scene, Factory factory) {
    if (!isSceneNumber(scene)) return;
    s_overrides[static_cast<std::size_t>(scene - kFirstScene)] = std::move(factory);
}

void ScreenRegistry::resetFactories() {
    for (Factory& factory : s_overrides) factory = nullptr;
}
