#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "kit/CGameEvents.h"

/// The one table from scene numbers (1 start menu, 2 level map, 3 hangar, 4 upgrade screen,
/// 5 battle) to the factories of their screens.
class ScreenRegistry {
public:
    /// Builds a screen completely and returns it auto-released, or null when it cannot be
    /// built.
    using Factory = std::function<engine::Layer*()>;

    ScreenRegistry() = delete;

    /// Lowest and highest scene number, as the switch numbers the screens.
    static constexpr int kFirstScene = CGameEvents::kFirstScene;
    static constexpr int kLastScene = CGameEvents::kLastScene;

    /// Whether `scene` is a scene number at all.
    [[nodiscard]] static bool isSceneNumber(int scene) { return CGameEvents::isSceneNumber(scene); }

    /// Hands the switch (CGameEvents) these factories, the preloading and the coin shop, so that
    /// screens on the floors below can switch to screens they do not know.
    static void install();
    /// Builds the screen of a scene number; auto-released, or null when the number has no
    /// screen or its factory fails.
    [[nodiscard]] static engine::Layer* createScreen(int scene);
    /// Puts a factory in place of the built-in one for a scene number; an empty factory goes
    /// back to the built-in one. Numbers outside 1 to 5 are ignored. For tests.
    static void setFactory(int scene, Factory factory);
    /// Goes back to the built-in factories of every scene number.
    static void resetFactories();

    /// The picture files a screen shows: those its build loads and those of the overlays it
    /// opens (pause, result, coin shop), largest first, so that they can be decoded before they
    /// are needed. Empty for a number that is no scene. A picture missing here still loads, only
    /// not ahead of time.
    [[nodiscard]] static const std::vector<std::string>& getPictures(int scene);
    /// The scene numbers a screen's buttons lead to.
    [[nodiscard]] static const std::vector<int>& getNextScenes(int scene);
    /// Starts decoding, on the texture cache's workers, the pictures the screen of `scene` and
    /// the screens it leads to will need; called once the screen is built.
    static void preloadPicturesAround(int scene);
};
