#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Recording.h"

namespace engine {
class Application;
class Platform;
}  // namespace engine

namespace wingfire {

/// What a driven run runs on: the platform's frames, quit and screenshots, and what only a
/// window has.
struct DrivenHost {
    /// Runs the frames (its real-time setting paces them), says when to stop and saves the
    /// screenshots where it draws. Must outlive the run.
    engine::Platform& platform;
    /// The inputs a person made since the last call (the window's mouse and life cycle); empty
    /// for a host without a person.
    std::function<std::vector<autopilot::InputEvent>()> takeUserInput;
    /// Turns drawing on or off for the frames that follow, where nobody watches (offscreen):
    /// frames nobody saves need not be drawn. The scene is visited either way, so the run is the
    /// same. Empty for a host that always draws.
    std::function<void(bool draw)> setDrawing;
    /// Whether a person can go on playing once the autopilot is done (a visible window).
    bool interactive = false;
};

/// Runs the game with its inputs in the shell's hands: the autopilot's touches, a recording's
/// inputs, or a person's (recorded). Each frame the inputs go out through the normal touch
/// dispatcher (and the application's background and foreground calls), then the frame runs.
/// Returns the program's exit status.
int runDriven(const CommandLine& line, engine::Application& app, DrivenHost& host,
              const std::optional<autopilot::RecordingStart>& recordStart,
              const std::optional<autopilot::Recording>& replay);

/// Sets TZ so that local time reads the same wherever the run is replayed: the TZ in force when
/// it is a plain offset, or else the fixed offset the zone in force has at `unixSeconds`.
/// Returns the value set.
std::string pinTimeZone(double unixSeconds);

/// Fills the writable directory with a profile that owns every plane, has every level open and
/// money for revivals. Refuses (false, with the reason) when the directory already holds a
/// store or a save file, so that no progress is ever replaced.
bool writeUnlockedProfile(std::string& error);

/// Reads the recording `line.replayFile` names and pins the run to how it started: frame size,
/// seed, clock and time zone. Null, with the reason on stderr, when it cannot be read.
std::optional<autopilot::Recording> loadReplay(CommandLine& line);

/// Fills the writable directory with the store and save file a recording started from. Refuses
/// like writeUnlockedProfile when the directory already holds either.
bool seedDataDir(const autopilot::RecordingStart& start, std::string& error);

}  // namespace wingfire
