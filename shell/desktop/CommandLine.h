#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace wingfire {

/// A screenshot to take: after frame `frame` (counted from 1) is drawn, into `file`.
struct ScreenshotRequest {
    /// The frame after which the picture is taken, from 1.
    int frame = 0;
    /// The PNG file to write.
    std::string file;
};

/// What the desktop program was asked to do.
struct CommandLine {
    /// Print the usage and stop.
    bool help = false;
    /// Run with the headless backend: no window, nothing drawn.
    bool headless = false;
    /// Render with the software renderer and no display.
    bool offscreen = false;
    /// Run the backend's own demo scene instead of the game.
    bool demo = false;
    /// Frames to run; 0 runs until the window is closed (or the process is interrupted).
    int frames = 0;
    std::vector<ScreenshotRequest> screenshots;
    /// The writable directory for saves, when given.
    std::optional<std::string> dataDir;
    /// The resource root, when given.
    std::optional<std::string> assetsDir;
    /// The seed of the process-wide generator, when given.
    std::optional<unsigned> seed;
    /// Take commands on stdin and answer them on stdout (the control channel).
    bool control = false;
    /// The Unix time the engine's clock starts at, advancing by the frame time, when given.
    std::optional<double> clock;
    /// The phone's frame in pixels.
    engine::Size frame{1080, 1920};
};

/// The outcome of parsing: the command line, or the reason it was refused.
struct ParseResult {
    /// The command line; empty when it was refused.
    std::optional<CommandLine> commandLine;
    /// Why it was refused.
    std::string error;
};

/// Reads the program's arguments (without the program name). Refuses unknown flags, missing or
/// malformed values, and combinations that cannot work (screenshots without drawing, a
/// screenshot after the last frame).
[[nodiscard]] ParseResult parseCommandLine(const std::vector<std::string>& args);

/// The text that --help prints.
[[nodiscard]] std::string usageText();

}  // namespace wingfire
