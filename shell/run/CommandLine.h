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
    /// Print the program's name and version and stop.
    bool version = false;
    /// Run with the headless backend: no window, nothing drawn.
    bool headless = false;
    /// Render with the software renderer and no display.
    bool offscreen = false;
    /// What draws, when given: "gl" (the engine's GL renderer) or "sdl" (SDL's renderer).
    std::optional<std::string> renderer;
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
    /// Whether --frame was given (a replay takes its frame from the recording).
    bool frameGiven = false;
    /// The music and effects volumes for this run, 0 to 100, over the saved settings.
    std::optional<int> musicVolume;
    std::optional<int> effectsVolume;
    /// Start muted for this run, whatever the saved settings say.
    bool mute = false;
    /// The language of the game's texts for this run ("en" or "zh"), over the saved setting
    /// and the system's.
    std::optional<std::string> language;
    /// No screen shake and no hit flashes in this run, whatever the saved settings say.
    bool noShake = false;

    /// Let the autopilot play one battle.
    bool autoplay = false;
    /// The level and plane of that battle.
    int level = 0;
    int plane = 1;
    /// Whether the autopilot buys back lost lives on the result screen.
    bool relive = true;
    /// Where the autopilot's report goes as one line of JSON, besides standard output.
    std::optional<std::string> summaryFile;
    /// A directory for the autopilot's screenshots of the battle (offscreen or in a window).
    std::optional<std::string> shotsDir;
    /// Fill a new data directory with a profile that owns every plane and has every level open.
    bool unlockAll = false;

    /// Record the run's start and every input into this file.
    std::optional<std::string> recordFile;
    /// Play this recording back instead of taking input.
    std::optional<std::string> replayFile;

    /// Run the balance report.
    bool balance = false;
    /// Battles per level and plane in the report.
    int balanceRuns = 4;
    /// Whether the report's battles buy back lost lives (by default a battle ends with the
    /// first life, which tells the levels apart best).
    bool balanceRelive = false;
    /// Battles run at the same time.
    int jobs = 0;
    /// The levels and planes in the report, first and last.
    int firstLevel = 0;
    int lastLevel = 14;
    int firstPlane = 1;
    int lastPlane = 6;
    /// Where the report's CSV and PNG go.
    std::string balanceDir = "balance";
};

/// The outcome of parsing: the command line, or the reason it was refused.
struct ParseResult {
    /// The command line; empty when it was refused.
    std::optional<CommandLine> commandLine;
    /// Why it was refused.
    std::string error;
};

/// A command line being read: the CommandLine and what was given explicitly, for the checks of
/// combinations once every option is read (defined in CommandLine.cpp).
struct OptionParse;

/// One row of the options table, which parses the command line, prints --help and gives the
/// manual page. To add an option: add its field to CommandLine, then one row to the table in
/// CommandLine.cpp (where it stands is where --help lists it), with
/// - `name`: the long name with its dashes ("--mute");
/// - `value`: what follows it in the help ("N", "FILE", "gl|sdl"), or null for a flag;
/// - `help`: the help text; each '\n' starts a new line of --help, indented under the first (a
///   manual page joins the lines with spaces), so keep each line to about 55 columns;
/// - `apply`: stores the value in `parse.line` and returns "" or the one-line reason it was
///   refused. A flag is called with no value; an option with a value is called with none when
///   the command line ends after its name.
/// A combination that cannot work is refused at the end of parseCommandLine.
struct CommandLineOption {
    /// The long name, "--name".
    const char* name;
    /// A short name as well ("-h"), or null.
    const char* alias;
    /// The value's placeholder in the help, or null for a flag that takes none.
    const char* value;
    /// The help text, lines separated by '\n'.
    const char* help;
    /// Reads the option into the command line; returns "" or why it was refused.
    std::string (*apply)(OptionParse& parse, const std::optional<std::string>& value);
};

/// Every option, in the order --help lists them; the table lives as long as the program.
[[nodiscard]] const std::vector<CommandLineOption>& commandLineOptions();

/// Reads the program's arguments (without the program name); a value follows its flag as the
/// next argument or after '=' (`--frames 60`, `--frames=60`). Refuses unknown flags, missing or
/// malformed values, a landscape frame, and combinations that cannot work (screenshots without
/// drawing, a screenshot after the last frame), with a one-line reason.
[[nodiscard]] ParseResult parseCommandLine(const std::vector<std::string>& args);

/// The text that --help prints: a usage line, the options table, then playingText().
[[nodiscard]] std::string usageText();

/// How to play and the keys of the window, the paragraph closing --help.
[[nodiscard]] std::string playingText();

/// The line that --version prints.
[[nodiscard]] std::string versionText();

}  // namespace wingfire
