#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Types.h"

namespace wingfire::control {

/// The longest command line taken, in bytes without the line break; longer lines are refused.
inline constexpr std::size_t kMaxLineBytes = 4096;
/// The most frames one `step` runs.
inline constexpr int kMaxStepFrames = 1'000'000;
/// The largest magnitude of a touch coordinate, in design units.
inline constexpr double kMaxCoordinate = 100'000;

/// What a command line asks for.
enum class CommandKind { Step, Down, Move, Up, Tap, Dump, Find, FindTag, Screenshot, Quit };

/// One well-formed command of the control channel.
struct Command {
    CommandKind kind = CommandKind::Dump;
    /// Frames to run (Step).
    int frames = 0;
    /// Where the finger is, in design units (Down, Move, Up, Tap).
    engine::Vec2 point{};
    /// The class name (Find) or the file (Screenshot).
    std::string text{};
    /// The tag looked for (FindTag).
    int tag = 0;
};

/// A parsed line: the command, or why the line is not one.
struct ParsedCommand {
    std::optional<Command> command{};
    std::string error{};
};

/// Reads one command line (without its line break). Words are separated by blanks; numbers
/// must be plain decimal and in range, with nothing after them; any other line gives an error
/// that says what the command takes.
[[nodiscard]] ParsedCommand parseCommand(std::string_view line);

}  // namespace wingfire::control
