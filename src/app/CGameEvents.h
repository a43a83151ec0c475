#pragma once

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

    /// Builds the screen of `scene` (1 start menu, 2 level map, 3 hangar, 4 upgrade screen,
    /// 5 battle) completely in a new scene, then cross-fades to it over 0.5 s. A number outside
    /// 1 to 5 does nothing; a screen that cannot be built leaves its scene empty.
    static void startFlipInterface(int scene);
};
