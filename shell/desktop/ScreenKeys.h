#pragma once

#include <optional>

#include "engine/core/Types.h"

namespace wingfire {

/// Escape, through the game's own buttons: the coin shop's back button while the shop shows
/// (over the hangar, the upgrade screen or a battle's result), else the back button of the
/// level map, the hangar or the upgrade screen; in a battle it is the pause key. On the start
/// menu, and during a screen change, it does nothing. True when a button was pressed.
bool pressBackKey();

/// Scrolls the level map's view by `notches` turns of a mouse wheel (positive: towards the
/// top of the map, one level's rise per notch). False when the level map is not showing.
bool scrollLevelMap(float notches);

/// Where the keys and gamepads put their finger down: the player's plane in a battle that
/// takes steering (running, not paused, the plane alive), in design units; nothing elsewhere.
std::optional<engine::Vec2> steerablePlane();

/// Shows "sound off" or "sound on" (in the game's language) over the running screen with the
/// game's notice label, replacing a sound notice still showing. Nothing during a screen change.
void showSoundNotice(bool muted);

/// Fades the sound notice by one frame of `seconds`, paused battle or not, and takes it away
/// once it has faded out (after the game's 2 s of a notice).
void fadeSoundNotice(double seconds);

}  // namespace wingfire
