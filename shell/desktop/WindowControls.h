#pragma once

#include <string>

#include "CommandLine.h"

namespace engine {
class SdlPlatform;
}

namespace wingfire {

/// Sets the window's sound from the saved settings ("settings.json" in the data directory) and
/// the command line's --volume and --mute, and binds the keys: M mutes and unmutes (and is
/// saved, with a notice on screen), F11 and Alt+Enter are the platform's fullscreen, P and a
/// gamepad's Start press the game's pause and continue buttons, Escape a screen's back button
/// (pressBackKey), the wheel scrolls the level map, and the keys and gamepads steer the plane,
/// in plain runs only: a recording, a replay, the autopilot or a script keep the game's input to
/// themselves (a recording takes the steering through its own capture).
void setUpWindowControls(engine::SdlPlatform& platform, const CommandLine& line);

/// "settings.json" in the data directory (the writable path).
[[nodiscard]] std::string settingsFile();

}  // namespace wingfire
