#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>

#include "engine/core/NumberText.h"

namespace wingfire {

namespace {

// The largest frame side accepted; anything bigger is a typing error, not a phone.
constexpr int kMaxFrameSide = 8192;
// The last second of the year 9999: later times are typing errors, and local time stays defined.
constexpr long long kMaxClock = 253402300799;

std::optional<long long> parseInteger(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// "A-B" or "A": a range of whole numbers within [low, high].
bool parseRange(const std::string& text, int low, int high, int& first, int& last) {
    const std::size_t dash = text.find('-');
    auto a = parseInteger(dash == std::string::npos ? text : text.substr(0, dash));
    auto b = dash == std::string::npos ? a : parseInteger(text.substr(dash + 1));
    if (!a || !b || *a < low || *b > high || *a > *b) return false;
    first = static_cast<int>(*a);
    last = static_cast<int>(*b);
    return true;
}

// "N" (music and effects) or "M,E", each 0 to 100.
bool parseVolume(const std::string& text, int& music, int& effects) {
    const std::size_t comma = text.find(',');
    auto m = parseInteger(comma == std::string::npos ? text : text.substr(0, comma));
    auto e = comma == std::string::npos ? m : parseInteger(text.substr(comma + 1));
    if (!m || !e || *m < 0 || *m > 100 || *e < 0 || *e > 100) return false;
    music = static_cast<int>(*m);
    effects = static_cast<int>(*e);
    return true;
}

std::optional<engine::Size> parseFrame(const std::string& text) {
    std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    auto w = parseInteger(text.substr(0, x));
    auto h = parseInteger(text.substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1 || *w > kMaxFrameSide || *h > kMaxFrameSide)
        return std::nullopt;
    return engine::Size(static_cast<float>(*w), static_cast<float>(*h));
}

}  // namespace

struct OptionParse {
    CommandLine line;
    bool levelGiven = false;
    bool planeGiven = false;
    bool reliveGiven = false;
    bool balanceOptionGiven = false;
};

namespace {

using Value = std::optional<std::string>;

std::string needsPositive(const Value& text, int& target, const char* missing, const char* name) {
    if (!text) return missing;
    auto n = parseInteger(*text);
    if (!n || *n < 1 || *n > INT_MAX)
        return std::string(name) + " needs a positive number, not '" + *text + "'";
    target = static_cast<int>(*n);
    return "";
}

// A whole number within [low, high] into `target`.
std::string needsNumber(const Value& text, const std::string& name, long long low, long long high,
                        int& target) {
    auto n = text ? parseInteger(*text) : std::nullopt;
    if (!n || *n < low || *n > high) {
        return name + " needs a number from " + std::to_string(low) + " to " + std::to_string(high);
    }
    target = static_cast<int>(*n);
    return "";
}

// A file or directory name, not empty, into `target`.
std::string needsPath(const Value& text, const std::string& name, std::string& target) {
    if (!text || text->empty()) return name + " needs a file or directory";
    target = *text;
    return "";
}

std::string needsPath(const Value& text, const std::string& name,
                      std::optional<std::string>& target) {
    std::string path;
    std::string error = needsPath(text, name, path);
    if (error.empty()) target = path;
    return error;
}

std::string needsDirectory(const Value& text, const std::string& name,
                           std::optional<std::string>& target) {
    if (!text || text->empty()) return name + " needs a directory";
    target = *text;
    return "";
}

std::string applyScreenshot(OptionParse& parse, const Value& text) {
    if (!text) return "--screenshot needs FRAME:FILE";
    std::size_t colon = text->find(':');
    auto n = colon == std::string::npos ? std::nullopt : parseInteger(text->substr(0, colon));
    if (!n || *n < 1 || *n > INT_MAX || colon + 1 >= text->size())
        return "--screenshot needs FRAME:FILE with a frame from 1, not '" + *text + "'";
    parse.line.screenshots.push_back({static_cast<int>(*n), text->substr(colon + 1)});
    return "";
}

std::string applyFrame(OptionParse& parse, const Value& text) {
    auto size = text ? parseFrame(*text) : std::nullopt;
    if (!size) return "--frame needs WIDTHxHEIGHT in pixels, such as 720x1280";
    // The game is laid out for a portrait phone; a landscape frame breaks its screens.
    if (size->width > size->height) {
        return "--frame " + *text + " is landscape; the game is portrait, so the width " +
               "comes first and is the smaller, such as 1080x1920";
    }
    parse.line.frame = *size;
    parse.line.frameGiven = true;
    return "";
}

std::string applySeed(OptionParse& parse, const Value& text) {
    auto n = text ? parseInteger(*text) : std::nullopt;
    if (!n || *n < 0 || *n > UINT_MAX)
        return "--seed needs a number from 0 to " + std::to_string(UINT_MAX);
    parse.line.seed = static_cast<unsigned>(*n);
    return "";
}

std::string applyClock(OptionParse& parse, const Value& text) {
    double seconds = 0;
    bool ok = false;
    if (text) {
        const char* end = text->data() + text->size();
        auto [ptr, ec] = engine::parseFloating(text->data(), end, seconds);
        ok = !text->empty() && ec == std::errc() && ptr == end && seconds >= 0 &&
             seconds <= kMaxClock;
    }
    if (!ok) return "--clock needs a Unix time in seconds from 0 to " + std::to_string(kMaxClock);
    parse.line.clock = seconds;
    return "";
}

std::string applyBalanceRange(OptionParse& parse, const Value& text, bool levels) {
    CommandLine& line = parse.line;
    const bool ok = text && (levels ? parseRange(*text, 0, 14, line.firstLevel, line.lastLevel)
                                    : parseRange(*text, 1, 6, line.firstPlane, line.lastPlane));
    if (!ok)
        return levels ? "--balance-levels needs levels A-B from 0 to 14"
                      : "--balance-planes needs planes A-B from 1 to 6";
    parse.balanceOptionGiven = true;
    return "";
}

std::string applyVolume(OptionParse& parse, const Value& text) {
    int music = 0;
    int effects = 0;
    if (!text || !parseVolume(*text, music, effects))
        return "--volume needs N or MUSIC,EFFECTS, each from 0 to 100";
    parse.line.musicVolume = music;
    parse.line.effectsVolume = effects;
    return "";
}

// The column where the help text of every option starts.
constexpr std::size_t kHelpColumn = 24;

}  // namespace

const std::vector<CommandLineOption>& commandLineOptions() {
    // Captureless lambdas, so that each row reads as name, value, help, then what it does.
    static const std::vector<CommandLineOption> options = {
        {"--headless", nullptr, nullptr, "run without a window and draw nothing",
         [](OptionParse& p, const Value&) {
             p.line.headless = true;
             return std::string();
         }},
        {"--offscreen", nullptr, nullptr, "render without a display (software renderer)",
         [](OptionParse& p, const Value&) {
             p.line.offscreen = true;
             return std::string();
         }},
        {"--renderer", nullptr, "gl|sdl",
         "draw with the engine's GL renderer (the default in a\n"
         "window) or SDL's; WINGFIRE_RENDERER or \"renderer\" in\n"
         "settings.json set the same",
         [](OptionParse& p, const Value& text) {
             if (!text || (*text != "gl" && *text != "sdl"))
                 return std::string("--renderer needs gl or sdl");
             p.line.renderer = *text;
             return std::string();
         }},
        {"--frames", nullptr, "N", "stop after N frames (default: run until closed)",
         [](OptionParse& p, const Value& text) {
             return needsPositive(text, p.line.frames, "--frames needs a number of frames",
                                  "--frames");
         }},
        {"--screenshot", nullptr, "F:FILE", "save frame F (from 1) as a PNG file; repeatable",
         applyScreenshot},
        {"--frame", nullptr, "WxH", "the phone's frame in pixels, portrait (default 1080x1920)",
         applyFrame},
        {"--data-dir", nullptr, "DIR", "keep saves in DIR (default: $XDG_DATA_HOME/wingfire)",
         [](OptionParse& p, const Value& text) {
             return needsDirectory(text, "--data-dir", p.line.dataDir);
         }},
        {"--assets", nullptr, "DIR", "the asset pack (default: the one built beside the program)",
         [](OptionParse& p, const Value& text) {
             return needsDirectory(text, "--assets", p.line.assetsDir);
         }},
        {"--seed", nullptr, "N",
         "seed the random generator; the game seeds it again from\n"
         "the clock whenever a battle background is made",
         applySeed},
        {"--demo", nullptr, nullptr, "show the backend's own test scene instead of the game",
         [](OptionParse& p, const Value&) {
             p.line.demo = true;
             return std::string();
         }},
        {"--control", nullptr, nullptr,
         "take commands on stdin, answer in JSON on stdout\n"
         "(see \"Scripting the game\" in the README)",
         [](OptionParse& p, const Value&) {
             p.line.control = true;
             return std::string();
         }},
        {"--clock", nullptr, "SECONDS",
         "start the engine's clock at this Unix time and advance it\n"
         "by the frame time, so runs repeat exactly",
         applyClock},
        {"--autoplay", nullptr, nullptr,
         "let the autopilot play one battle through the menus and\n"
         "print its report (in a window it hands over afterwards)",
         [](OptionParse& p, const Value&) {
             p.line.autoplay = true;
             return std::string();
         }},
        {"--level", nullptr, "N", "the autopilot's level, 0 to 14 (default 0)",
         [](OptionParse& p, const Value& text) {
             p.levelGiven = true;
             return needsNumber(text, "--level", 0, 14, p.line.level);
         }},
        {"--plane", nullptr, "N", "the autopilot's plane, 1 to 6 (default 1)",
         [](OptionParse& p, const Value& text) {
             p.planeGiven = true;
             return needsNumber(text, "--plane", 1, 6, p.line.plane);
         }},
        {"--no-relive", nullptr, nullptr, "the autopilot does not buy back lost lives",
         [](OptionParse& p, const Value&) {
             p.line.relive = false;
             p.reliveGiven = true;
             return std::string();
         }},
        {"--summary", nullptr, "FILE", "also write the autopilot's report to FILE",
         [](OptionParse& p, const Value& text) {
             return needsPath(text, "--summary", p.line.summaryFile);
         }},
        {"--shots", nullptr, "DIR", "save screenshots of the autopilot's battle into DIR",
         [](OptionParse& p, const Value& text) {
             return needsPath(text, "--shots", p.line.shotsDir);
         }},
        {"--unlock-all", nullptr, nullptr, "start a new --data-dir with every plane and level open",
         [](OptionParse& p, const Value&) {
             p.line.unlockAll = true;
             return std::string();
         }},
        {"--record", nullptr, "FILE", "record the seed, clock, frame and every touch into FILE",
         [](OptionParse& p, const Value& text) {
             return needsPath(text, "--record", p.line.recordFile);
         }},
        {"--replay", nullptr, "FILE", "play a recording back and check that it ends the same",
         [](OptionParse& p, const Value& text) {
             return needsPath(text, "--replay", p.line.replayFile);
         }},
        {"--balance", nullptr, nullptr,
         "run the autopilot over every level and plane and report\n"
         "win rates, battle times, hit points and coins",
         [](OptionParse& p, const Value&) {
             p.line.balance = true;
             return std::string();
         }},
        {"--balance-runs", nullptr, "K", "battles per level and plane (default 4)",
         [](OptionParse& p, const Value& text) {
             p.balanceOptionGiven = true;
             return needsNumber(text, "--balance-runs", 1, 1000, p.line.balanceRuns);
         }},
        {"--balance-relive", nullptr, nullptr,
         "the report's battles buy back lost lives (by default a\n"
         "battle ends with the first life lost)",
         [](OptionParse& p, const Value&) {
             p.line.balanceRelive = true;
             p.balanceOptionGiven = true;
             return std::string();
         }},
        {"--balance-levels", nullptr, "A-B", "the levels in the report (default 0-14)",
         [](OptionParse& p, const Value& text) { return applyBalanceRange(p, text, true); }},
        {"--balance-planes", nullptr, "A-B", "the planes in the report (default 1-6)",
         [](OptionParse& p, const Value& text) { return applyBalanceRange(p, text, false); }},
        {"--balance-dir", nullptr, "DIR",
         "where balance.csv and balance.png go (default ./balance)",
         [](OptionParse& p, const Value& text) {
             p.balanceOptionGiven = true;
             return needsPath(text, "--balance-dir", p.line.balanceDir);
         }},
        {"--jobs", nullptr, "N", "battles run at the same time (default: the cores, at most 8)",
         [](OptionParse& p, const Value& text) {
             p.balanceOptionGiven = true;
             return needsNumber(text, "--jobs", 1, 64, p.line.jobs);
         }},
        {"--volume", nullptr, "N | M,E",
         "music and effects volume, 0 to 100, for this run\n"
         "(the saved volume is in settings.json in the data directory)",
         applyVolume},
        {"--mute", nullptr, nullptr, "start with the sound off",
         [](OptionParse& p, const Value&) {
             p.line.mute = true;
             return std::string();
         }},
        {"--lang", nullptr, "en|zh",
         "the language of the game's texts (default: \"lang\" in settings.json,\n"
         "else the system's: LANGUAGE, LC_ALL, LC_MESSAGES, LANG; else English)",
         [](OptionParse& p, const Value& text) {
             if (!text || (*text != "en" && *text != "zh"))
                 return std::string("--lang needs en or zh");
             p.line.language = *text;
             return std::string();
         }},
        {"--no-shake", nullptr, nullptr,
         "no screen shake and no hit flashes (\"shake\": false in settings.json\n"
         "keeps them off)",
         [](OptionParse& p, const Value&) {
             p.line.noShake = true;
             return std::string();
         }},
        {"--version", nullptr, nullptr, "print the version",
         [](OptionParse& p, const Value&) {
             p.line.version = true;
             return std::string();
         }},
        {"--help", "-h", nullptr, "show this text",
         [](OptionParse& p, const Value&) {
             p.line.help = true;
             return std::string();
         }},
    };
    return options;
}

std::string versionText() { return "wingfire " WINGFIRE_VERSION "\n"; }

std::string playingText() {
    return "Playing: fly with the arrow keys or WASD, a gamepad's left stick or d-pad, or by\n"
           "holding the left mouse button and dragging; the plane fires by itself.\n"
           "Keys: P (or the gamepad's Start) pauses and resumes the battle, Escape pauses it\n"
           "and goes back in the menus, the mouse wheel scrolls the level map, F11 or\n"
           "Alt+Enter toggle fullscreen, M turns the sound off and on.\n";
}

std::string usageText() {
    std::string text = "usage: wingfire [options]   (a value may also follow as --name=value)\n";
    for (const CommandLineOption& option : commandLineOptions()) {
        std::string left = std::string("  ") + option.name;
        if (option.value) left += std::string(" ") + option.value;
        // A name too long for its column puts its help on the next line.
        left += left.size() + 2 > kHelpColumn ? "\n" + std::string(kHelpColumn, ' ')
                                              : std::string(kHelpColumn - left.size(), ' ');
        std::string_view help = option.help;
        for (std::size_t lineStart = 0; lineStart <= help.size();) {
            std::size_t lineEnd = help.find('\n', lineStart);
            if (lineEnd == std::string_view::npos) lineEnd = help.size();
            text += lineStart == 0 ? left : std::string(kHelpColumn, ' ');
            text += help.substr(lineStart, lineEnd - lineStart);
            text += '\n';
            lineStart = lineEnd + 1;
        }
    }
    return text + "\n" + playingText();
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    OptionParse parse;
    CommandLine& line = parse.line;
    auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // "--name=value" is "--name value"; a flag without a value refuses one.
        std::optional<std::string> inlineValue;
        if (const std::size_t equals = arg.find('=');
            arg.starts_with("--") && equals != std::string::npos) {
            inlineValue = arg.substr(equals + 1);
            arg.resize(equals);
        }
        const auto& options = commandLineOptions();
        auto option = std::find_if(options.begin(), options.end(), [&](const auto& row) {
            return arg == row.name || (row.alias && !inlineValue && arg == row.alias);
        });
        if (option == options.end()) return fail("unknown option '" + arg + "'");
        if (!option->value && inlineValue) return fail(arg + " takes no value");
        std::optional<std::string> value = inlineValue;
        if (option->value && !value && i + 1 < args.size()) value = args[++i];
        std::string error = option->apply(parse, value);
        if (!error.empty()) return fail(std::move(error));
    }

    const bool levelGiven = parse.levelGiven;
    const bool planeGiven = parse.planeGiven;
    const bool reliveGiven = parse.reliveGiven;
    const bool balanceOptionGiven = parse.balanceOptionGiven;
    if (line.balance) {
        if (line.autoplay || line.control || line.recordFile || line.replayFile || line.demo ||
            line.frames > 0 || !line.screenshots.empty() || line.dataDir || line.unlockAll ||
            line.offscreen) {
            return fail(
                "--balance runs battles of its own; it takes only --balance-*, --jobs, "
                "--headless, --frame and --assets");
        }
    } else if (balanceOptionGiven) {
        return fail(
            "--balance-runs, --balance-relive, --balance-levels, --balance-planes, "
            "--balance-dir and --jobs belong to --balance");
    }
    if (line.replayFile) {
        if (line.recordFile || line.autoplay || line.control || line.demo || line.seed ||
            line.clock || line.frameGiven || line.unlockAll || line.frames > 0) {
            return fail(
                "--replay takes its seed, clock, frame and touches from the recording; "
                "drop --record, --autoplay, --control, --demo, --seed, --clock, --frame, "
                "--frames and --unlock-all");
        }
    }
    if (line.recordFile && (line.control || line.demo)) {
        return fail(
            "--record records the game's own input; it cannot be used with --control or "
            "--demo");
    }
    if (line.autoplay && (line.control || line.demo)) {
        return fail("--autoplay plays the game itself; drop --control and --demo");
    }
    if (!line.autoplay &&
        (levelGiven || planeGiven || reliveGiven || line.summaryFile || line.shotsDir)) {
        return fail("--level, --plane, --no-relive, --summary and --shots belong to --autoplay");
    }
    if (line.shotsDir && line.headless) {
        return fail("--headless draws nothing, so --shots needs --offscreen or a window");
    }
    if (line.unlockAll && !line.dataDir) {
        return fail("--unlock-all needs a new --data-dir, so that no saved progress is replaced");
    }

    if (line.headless && line.offscreen)
        return fail("--headless and --offscreen exclude each other");
    if (line.headless && line.renderer)
        return fail("--headless draws nothing, so it takes no --renderer");
    if (line.headless && !line.screenshots.empty()) {
        return fail("--headless draws nothing, so it cannot take screenshots; use --offscreen");
    }
    if (line.control && (line.frames > 0 || !line.screenshots.empty())) {
        return fail(
            "--control runs frames and takes screenshots on command; drop --frames and "
            "--screenshot");
    }
    if (line.frames > 0) {
        for (const ScreenshotRequest& shot : line.screenshots) {
            if (shot.frame > line.frames) {
                return fail("--screenshot " + std::to_string(shot.frame) + ":" + shot.file +
                            " comes after the last frame (--frames " + std::to_string(line.frames) +
                            ")");
            }
        }
    }
    return ParseResult{line, {}};
}

}  // namespace wingfire
