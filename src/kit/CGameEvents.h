#pragma once

namespace engine {
class Layer;
}

/// The one switch between the game's screens.
class CGameEvents {
public:
    CGameEvents() = delete;

    /// The scene numbers of startFlipInterface.
    static constexpr int kStartMenu = 1;
    static constexpr int kLevelMap = 2;
    static constexpr int kHangar = 3;
    static constexpr int kUpgrade = 4;
    static constexpr int kBattle = 5;
    /// Lowest and highest scene number.
    static constexpr int kFirstScene = kStartMenu;
    static constexpr int kLastScene = kBattle;

    /// Whether `scene` is a scene number at all.
    [[nodiscard]] static constexpr bool isSceneNumber(int scene) {
        return scene >= kFirstScene && scene <= kLastScene;
    }

    /// Builds the screen of `scene` (1 start menu, 2 level map, 3 hangar, 4 upgrade screen,
    /// 5 battle) completely in a new scene, then cross-fades to it over 0.5 s. A number outside
    /// 1 to 5 does nothing; a screen that cannot be built leaves its scene empty.
    static void startFlipInterface(int scene);

    /// The coin shop, auto-released, for a screen to put over itself; null when it cannot be
    /// built.
    [[nodiscard]] static engine::Layer* createCoinShop();

    /// What the switch builds with. The screens stand on floors above the ones that switch to
    /// them, so the app, which knows every screen, fills this in; until then every screen and
    /// the shop come out as "cannot be built".
    struct Screens {
        /// The screen of a scene number, auto-released, or null.
        engine::Layer* (*create)(int scene) = nullptr;
        /// Starts decoding what the screen of `scene` and the screens it leads to show.
        void (*preloadAround)(int scene) = nullptr;
        /// The coin shop, auto-released, or null.
        engine::Layer* (*createCoinShop)() = nullptr;
    };
    static void setScreens(const Screens& screens);
};
