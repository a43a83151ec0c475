/*
 * Turns the program's arguments into a CommandLine, or into one message that says what is wrong. A
 * first pass goes through the arguments in order and checks each value by itself; a second part
 * checks which options go together, which has to wait because they may come in any order. Values
 * are stored as they are met, so the last use of an option wins, except for screenshots, which add
 * up. The first error ends the parse and no partial result is returned. Nothing here touches files
 * or starts anything.
 */
#include "CommandLine.h"

#include <charconv>
#include <climits>

#include "engine/core/NumberText.h"

namespace wingfire {

namespace {

// The largest frame side accepted; anything bigger is a typing error, not a phone.
constexpr int kMaxFrameSide = 8192;
// The last second of the year 9999: later times are typing errors, and local time stays defined.
constexpr long long kMaxClock = 253402300799;

// Accepts the text only when all of it is one number: "12" passes, while "", "12x", " 12" and
// "+12" do not. A number too large for long long is refused as well, so callers can check their
// own range on the value.
std::optional<long long> parseInteger(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// "A-B" or "A": a range of whole numbers within [low, high].
bool parseRange(const std::string& text, int low, int high, int& first, int& last) {
    // A minus sign cannot be mistaken for a range: "-3" has its dash at 0, which leaves the first
    // half empty, and an empty number is refused.
    const std::size_t dash = text.find('-');
    auto a = parseInteger(dash == std::string::npos ? text : text.substr(0, dash));
    auto b = dash == std::string::npos ? a : parseInteger(text.substr(dash + 1));
    // Checking the low end of the first and the high end of the second is enough, because the
    // first may not exceed the second. With limits 0 to 14, "3-7" gives 3 and 7, "5" gives 5 and
    // 5, and "7-3" is refused. The outputs are untouched on failure.
    if (!a || !b || *a < low || *b > high || *a > *b) return false;
    first = static_cast<int>(*a);
    last = static_cast<int>(*b);
    return true;
}

// "N" (music and effects) or "M,E", each 0 to 100.
bool parseVolume(const std::string& text, int& music, int& effects) {
    // "80" sets both volumes to 80 and "80,30" sets music to 80 and effects to 30. "80," is
    // refused, because the part after the comma is empty.
    const std::size_t comma = text.find(',');
    auto m = parseInteger(comma == std::string::npos ? text : text.substr(0, comma));
    auto e = comma == std::string::npos ? m : parseInteger(text.substr(comma + 1));
    if (!m || !e || *m < 0 || *m > 100 || *e < 0 || *e > 100) return false;
    music = static_cast<int>(*m);
    effects = static_cast<int>(*e);
    return true;
}

// Splits at the first x of either case, so "720x1280" gives 720 by 1280. Whether the frame is
// portrait is left to the caller, which has a message of its own for that.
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

// The version is a string literal from the build, joined with its neighbours when this is
// compiled.
std::string versionText() { return "wingfire " WINGFIRE_VERSION "\n"; }

// The ranges and defaults in this text are written out by hand, so a limit changed in
// parseCommandLine has to be changed here too.
std::string usageText() {
    return "usage: wingfire [options]   (a value may also follow as --name=value)\n"
           "  --headless            run without a window and draw nothing\n"
           "  --offscreen           render without a display (software renderer)\n"
           "  --renderer gl|sdl     draw with the engine's GL renderer (the default in a\n"
           "                        window) or SDL's; WINGFIRE_RENDERER or \"renderer\" in\n"
           "                        settings.json set the same\n"
           "  --frames N            stop after N frames (default: run until closed)\n"
           "  --screenshot F:FILE   save frame F (from 1) as a PNG file; repeatable\n"
           "  --frame WxH           the phone's frame in pixels, portrait (default 1080x1920)\n"
           "  --data-dir DIR        keep saves in DIR (default: $XDG_DATA_HOME/wingfire)\n"
           "  --assets DIR          the asset pack (default: the one built beside the program)\n"
           "  --seed N              seed the random generator; the game seeds it again from\n"
           "                        the clock whenever a battle background is made\n"
           "  --demo                show the backend's own test scene instead of the game\n"
           "  --control             take commands on stdin, answer in JSON on stdout\n"
           "                        (see \"Scripting the game\" in the README)\n"
           "  --clock SECONDS       start the engine's clock at this Unix time and advance it\n"
           "                        by the frame time, so runs repeat exactly\n"
           "  --autoplay            let the autopilot play one battle through the menus and\n"
           "                        print its report (in a window it hands over afterwards)\n"
           "  --level N             the autopilot's level, 0 to 14 (default 0)\n"
           "  --plane N             the autopilot's plane, 1 to 6 (default 1)\n"
           "  --no-relive           the autopilot does not buy back lost lives\n"
           "  --summary FILE        also write the autopilot's report to FILE\n"
           "  --shots DIR           save screenshots of the autopilot's battle into DIR\n"
           "  --unlock-all          start a new --data-dir with every plane and level open\n"
           "  --record FILE         record the seed, clock, frame and every touch into FILE\n"
           "  --replay FILE         play a recording back and check that it ends the same\n"
           "  --balance             run the autopilot over every level and plane and report\n"
           "                        win rates, battle times, hit points and coins\n"
           "  --balance-runs K      battles per level and plane (default 4)\n"
           "  --balance-relive      the report's battles buy back lost lives (by default a\n"
           "                        battle ends with the first life lost)\n"
           "  --balance-levels A-B  the levels in the report (default 0-14)\n"
           "  --balance-planes A-B  the planes in the report (default 1-6)\n"
           "  --balance-dir DIR     where balance.csv and balance.png go (default ./balance)\n"
           "  --jobs N              battles run at the same time (default: the cores, at most 8)\n"
           "  --volume N | M,E      music and effects volume, 0 to 100, for this run\n"
           "                        (the saved volume is in settings.json in the data directory)\n"
           "  --mute                start with the sound off\n"
           "  --version             print the version\n"
           "  --help                show this text\n"
           "\n"
           "Playing: hold the left mouse button and drag to fly; the plane fires by itself.\n"
           "Keys: Escape or P pause and resume the battle, F11 or Alt+Enter toggle fullscreen,\n"
           "M turns the sound off and on.\n";
}

// The arguments must not include the program's name, since the first one is already read as an
// option. On success the message is empty; on failure the command line is absent.
ParseResult parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // These record that an option was typed, which the values cannot tell: "--level 0" leaves the
    // same level as the default. The checks after the loop depend on them.
    bool levelGiven = false;
    bool planeGiven = false;
    bool reliveGiven = false;
    bool balanceOptionGiven = false;
    auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // "--name=value" is "--name value"; a flag without a value refuses one.
        std::optional<std::string> inlineValue;
        if (const std::size_t equals = arg.find('=');
            arg.starts_with("--") && equals != std::string::npos) {
            // Splits at the first equals sign only, so "--summary=a=b.json" gives the value
            // "a=b.json".
            inlineValue = arg.substr(equals + 1);
            arg.resize(equals);
        }
        bool valueTaken = false;
        // Fetches the value of the current option, from behind the equals sign or else from the
        // next argument, which it then steps over. It must be called at most once per option, or
        // it would swallow another argument. The next argument is taken whatever it looks like, so
        // "--frames --mute" fails because "--mute" is not a number.
        auto value = [&]() -> std::optional<std::string> {
            valueTaken = true;
            if (inlineValue) return inlineValue;
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a wrong option elsewhere still gives an error.
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--offscreen") {
            line.offscreen = true;
        } else if (arg == "--renderer") {
            auto text = value();
            if (!text || (*text != "gl" && *text != "sdl"))
                return fail("--renderer needs gl or sdl");
            line.renderer = *text;
        } else if (arg == "--demo") {
            line.demo = true;
        } else if (arg == "--frames") {
            auto text = value();
            if (!text) return fail("--frames needs a number of frames");
            auto n = parseInteger(*text);
            // Held to the range of int, because the number is narrowed on storing.
            if (!n || *n < 1 || *n > INT_MAX)
                return fail("--frames needs a positive number, not '" + *text + "'");
            line.frames = static_cast<int>(*n);
        } else if (arg == "--screenshot") {
            auto text = value();
            if (!text) return fail("--screenshot needs FRAME:FILE");
            std::size_t colon = text->find(':');
            auto n =
                colon == std::string::npos ? std::nullopt : parseInteger(text->substr(0, colon));
            // "30:out.png" gives frame 30 and "out.png"; "30:" is refused for its empty file name.
            // Without a colon there is no number either, so the test ends before colon + 1 is
            // worked out. Later colons belong to the file name.
            if (!n || *n < 1 || *n > INT_MAX || colon + 1 >= text->size()) {
                return fail("--screenshot needs FRAME:FILE with a frame from 1, not '" + *text +
                            "'");
            }
            line.screenshots.push_back({static_cast<int>(*n), text->substr(colon + 1)});
        } else if (arg == "--frame") {
            auto text = value();
            auto size = text ? parseFrame(*text) : std::nullopt;
            if (!size) return fail("--frame needs WIDTHxHEIGHT in pixels, such as 720x1280");
            // The game is laid out for a portrait phone; a landscape frame breaks its screens.
            if (size->width > size->height) {
                return fail("--frame " + *text +
                            " is landscape; the game is portrait, so the width " +
                            "comes first and is the smaller, such as 1080x1920");
            }
            line.frame = *size;
            // The frame has a default, so this flag is what tells --replay that one was typed.
            line.frameGiven = true;
        } else if (arg == "--data-dir") {
            auto text = value();
            if (!text || text->empty()) return fail("--data-dir needs a directory");
            line.dataDir = *text;
        } else if (arg == "--assets") {
            auto text = value();
            if (!text || text->empty()) return fail("--assets needs a directory");
            line.assetsDir = *text;
        } else if (arg == "--seed") {
            auto text = value();
            auto n = text ? parseInteger(*text) : std::nullopt;
            // parseInteger works in long long, which holds all of unsigned int and lets a negative
            // seed be seen and refused instead of wrapping around.
            if (!n || *n < 0 || *n > UINT_MAX)
                return fail("--seed needs a number from 0 to " + std::to_string(UINT_MAX));
            line.seed = static_cast<unsigned>(*n);
        } else if (arg == "--control") {
            line.control = true;
        } else if (arg == "--clock") {
            auto text = value();
            double seconds = 0;
            bool ok = false;
            if (text) {
                const char* end = text->data() + text->size();
                // Unlike the other numbers this one may have a fraction. The parse must use up the
                // whole text, and the range test also turns away a NaN, which fails every
                // comparison.
                auto [ptr, ec] = engine::parseFloating(text->data(), end, seconds);
                ok = !text->empty() && ec == std::errc() && ptr == end && seconds >= 0 &&
                     seconds <= kMaxClock;
            }
            if (!ok)
                return fail("--clock needs a Unix time in seconds from 0 to " +
                            std::to_string(kMaxClock));
            line.clock = seconds;
        } else if (arg == "--autoplay") {
            line.autoplay = true;
        } else if (arg == "--level" || arg == "--plane") {
            // The two options differ only in range and target: levels count from 0 to 14, planes
            // from 1 to 6.
            const bool level = arg == "--level";
            const int low = level ? 0 : 1;
            const int high = level ? 14 : 6;
            auto text = value();
            auto n = text ? parseInteger(*text) : std::nullopt;
            if (!n || *n < low || *n > high) {
                return fail(arg + " needs a number from " + std::to_string(low) + " to " +
                            std::to_string(high));
            }
            (level ? line.level : line.plane) = static_cast<int>(*n);
            (level ? levelGiven : planeGiven) = true;
        } else if (arg == "--no-relive") {
            line.relive = false;
            reliveGiven = true;
        } else if (arg == "--summary" || arg == "--shots" || arg == "--record" ||
                   arg == "--replay" || arg == "--balance-dir") {
            auto text = value();
            // These options share one check. An empty value such as "--record=" is refused, so a
            // path that is set is never empty.
            if (!text || text->empty()) return fail(arg + " needs a file or directory");
            if (arg == "--summary") line.summaryFile = *text;
            if (arg == "--shots") line.shotsDir = *text;
            if (arg == "--record") line.recordFile = *text;
            if (arg == "--replay") line.replayFile = *text;
            if (arg == "--balance-dir") {
                line.balanceDir = *text;
                balanceOptionGiven = true;
            }
        } else if (arg == "--unlock-all") {
            line.unlockAll = true;
        } else if (arg == "--balance") {
            line.balance = true;
        } else if (arg == "--balance-relive") {
            line.balanceRelive = true;
            balanceOptionGiven = true;
        } else if (arg == "--balance-runs" || arg == "--jobs") {
            auto text = value();
            auto n = text ? parseInteger(*text) : std::nullopt;
            // --jobs goes up to 64 and --balance-runs up to 1000. Either one marks a balance
            // option as given, so both are refused without --balance.
            const int high = arg == "--jobs" ? 64 : 1000;
            if (!n || *n < 1 || *n > high) {
                return fail(arg + " needs a number from 1 to " + std::to_string(high));
            }
            (arg == "--jobs" ? line.jobs : line.balanceRuns) = static_cast<int>(*n);
            balanceOptionGiven = true;
        } else if (arg == "--balance-levels" || arg == "--balance-planes") {
            const bool levels = arg == "--balance-levels";
            auto text = value();
            // parseRange writes straight into the command line, and only when the range is valid.
            const bool ok =
                text && (levels ? parseRange(*text, 0, 14, line.firstLevel, line.lastLevel)
                                : parseRange(*text, 1, 6, line.firstPlane, line.lastPlane));
            if (!ok) {
                return fail(arg + (levels ? " needs levels A-B from 0 to 14"
                                          : " needs planes A-B from 1 to 6"));
            }
            balanceOptionGiven = true;
        } else if (arg == "--volume") {
            auto text = value();
            // Parsed into locals first, so both volumes are set together or not at all.
            int music = 0;
            int effects = 0;
            if (!text || !parseVolume(*text, music, effects)) {
                return fail("--volume needs N or MUSIC,EFFECTS, each from 0 to 100");
            }
            line.musicVolume = music;
            line.effectsVolume = effects;
        } else if (arg == "--mute") {
            line.mute = true;
        } else {
            return fail("unknown option '" + arg + "'");
        }
        // A flag never calls value(), so "--mute=1" reaches this point with its value unused and
        // is refused.
        if (inlineValue && !valueTaken) return fail(arg + " takes no value");
    }

    // The battles run in child programs that get their own data directory, --autoplay and
    // --unlock-all from runBalance, so the same options here would clash with those. --headless is
    // let through, as the battles are headless in any case.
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
    // The frame is tested by its flag because it has a default, while seed and clock are simply
    // unset when not given. A given --frames is at least 1, so a number above 0 shows that it was
    // used.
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
    // Also catches these options beside --balance, since --autoplay has already been refused
    // there. Level, plane and relive need their flags because their values look the same as the
    // defaults.
    if (!line.autoplay &&
        (levelGiven || planeGiven || reliveGiven || line.summaryFile || line.shotsDir)) {
        return fail("--level, --plane, --no-relive, --summary and --shots belong to --autoplay");
    }
    if (line.shotsDir && line.headless) {
        return fail("--headless draws nothing, so --shots needs --offscreen or a window");
    }
    // This checks only that a directory was named, not that it is new.
    if (line.unlockAll && !line.dataDir) {
        return fail("--unlock-all needs a new --data-dir, so that no saved progress is replaced");
    }

    if (line.headless && line.offscreen)
        return fail("--headless and --offscreen exclude each other");
    if (line.headless && line.renderer)
        return fail("--headless draws nothing, so it takes no --renderer");
    // Screenshots need a renderer, and --offscreen gives one without a display.
    if (line.headless && !line.screenshots.empty()) {
        return fail("--headless draws nothing, so it cannot take screenshots; use --offscreen");
    }
    if (line.control && (line.frames > 0 || !line.screenshots.empty())) {
        return fail(
            "--control runs frames and takes screenshots on command; drop --frames and "
            "--screenshot");
    }
    // Without --frames the run has no last frame, so any screenshot is accepted. With "--frames
    // 100" a screenshot of frame 100 is still taken, while one of frame 101 is refused.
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
