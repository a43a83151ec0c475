#pragma once

#include <string>

#include "Canvas.h"

namespace assetgen::art {

/// The player's plane of a table type (1 to 6), nose up; dearer planes are larger and heavier.
[[nodiscard]] Canvas plane(int type);
/// The small wingman plane shown beside the first planes and called in by the wingman button.
[[nodiscard]] Canvas wingman();
/// The program's 256 x 256 icon for the desktop menu: the first plane on a round badge.
[[nodiscard]] Canvas icon();
/// An ordinary enemy of a level (1 to 15) and kind (1 to 5), nose down.
[[nodiscard]] Canvas enemy(int level, int kind);
/// The boss of a level (0 to 14), nose down.
[[nodiscard]] Canvas boss(int level);

/// A bullet of the bullet table by type, 1 to 30 ("bullet%d.png").
[[nodiscard]] Canvas bullet(int type);
/// A boss bullet, 1 to 11 ("bossbullet%d.png").
[[nodiscard]] Canvas bossBullet(int n);

/// Frame 1 to 34 of the explosion.
[[nodiscard]] Canvas explosionFrame(int frame);
/// Frame 1 to 10 of the shield bubble.
[[nodiscard]] Canvas shieldFrame(int frame);
/// Frame 1 to 4 of the muzzle flash.
[[nodiscard]] Canvas shootFrame(int frame);
/// Frame 1 to 7 of the level-map marker.
[[nodiscard]] Canvas attackFrame(int frame);

/// A pick-up item of kind 0 to 6.
[[nodiscard]] Canvas item(int kind);
/// Frame 1 to 3 of the crystal's sparkle.
[[nodiscard]] Canvas crystalFrame(int frame);
/// Frame 1 to 5 of the spinning coin.
[[nodiscard]] Canvas coinFrame(int frame);

/// A scrolling battle background, 1 or 2 (640 x 1920, seamless top to bottom).
[[nodiscard]] Canvas battleBackground(int n);
/// The level map (640 x 1920).
[[nodiscard]] Canvas levelMap();
/// A full-screen picture for 640 x 960 by file name ("Default.png", "mainbg.png", ...).
[[nodiscard]] Canvas fullScreen(const std::string& name);

/// A user-interface image by file name (buttons, panels, icons, bars, counters); an empty canvas
/// for a name it does not know.
[[nodiscard]] Canvas ui(const std::string& name);
/// The picture of level button n (1 to 15) of the level map.
[[nodiscard]] Canvas levelButton(int n);

}  // namespace assetgen::art
