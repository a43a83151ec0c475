#pragma once

#include <functional>

#include "engine/scene/Layer.h"

/// The one table from scene numbers (1 start menu, 2 level map, 3 hangar, 4 upgrade screen,
/// 5 battle) to the factories of their screens.
class ScreenRegistry {
public:
    /// Builds a screen completely and returns it auto-released, or null when it cannot be
    /// built.
    using Factory = std::function<engine::Layer*()>;

    ScreenRegistry() = delete;

    /// Lowest and highest scene number.
    static constexpr int kFirstScene = 1;
    static constexpr int kLastScene = 5;

    /// Whether `scene` is a scene number at all.
    [[nodiscard]] static bool isSceneNumber(int scene) { return scene >= kFirstScene && scene <= kLastScene; }
    /// Builds the screen of a scene number; auto-released, or null when the number has no
    /// screen or its factory fails.
    [[nodiscard]] static engine::Layer* createScreen(int scene);
    /// Puts a factory in place of the built-in one for a scene number; an empty factory goes
    /// back to the built-in one. Numbers outside 1 to 5 are ignored. For tests.
    static void setFactory(int scene, Factory factory);
    /// Goes back to the built-in factories of every scene number.
    static void resetFactories();
};
