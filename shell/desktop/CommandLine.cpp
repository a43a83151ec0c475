#include "CommandLine.h"

#include <charconv>
#include <climits>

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

std::optional<engine::Size> parseFrame(const std::string& text) {
    std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    auto w = parseInteger(text.substr(0, x));
    auto h = parseInteger(text.substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1 || *w > kMaxFrameSide || *h > kMaxFrameSide) return std::nullopt;
    return engine::Size(static_cast<float>(*w), static_cast<float>(*h));
}

}  // namespace

std::string usageText() {
    return "usage: wingfire [options]\n"
           "  --headless            run without a window and draw nothing\n"
           "  --offscreen           render without a display (software renderer)\n"
           "  --frames N            stop after N frames (default: run until closed)\n"
           "  --screenshot F:FILE   save frame F (from 1) as a PNG file; repeatable\n"
           "  --frame WxH           the phone's frame in pixels (default 1080x1920)\n"
           "  --data-dir DIR        keep saves in DIR (default: $XDG_DATA_HOME/wingfire)\n"
           "  --assets DIR          the asset pack (default: the one built beside the program)\n"
           "  --seed N              seed the random generator; the game seeds it again from\n"
           "                        the clock whenever a battle background is made\n"
           "  --demo                show the backend's own test scene instead of the game\n"
           "  --control             take commands on stdin, answer in JSON on stdout\n"
           "                        (see \"Scripting the game\" in the README)\n"
           "  --clock SECONDS       start the engine's clock at this Unix time and advance it\n"
           "                        by the frame time, so runs repeat exactly\n"
           "  --help                show this text\n";
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--offscreen") {
            line.offscreen = true;
        } else if (arg == "--demo") {
            line.demo = true;
        } else if (arg == "--frames") {
            auto text = value();
            if (!text) return fail("--frames needs a number of frames");
            auto n = parseInteger(*text);
            if (!n || *n < 1 || *n > INT_MAX) return fail("--frames needs a positive number, not '" + *text + "'");
            line.frames = static_cast<int>(*n);
        } else if (arg == "--screenshot") {
            auto text = value();
            if (!text) return fail("--screenshot needs FRAME:FILE");
            std::size_t colon = text->find(':');
            auto n = colon == std::string::npos ? std::nullopt : parseInteger(text->substr(0, colon));
            if (!n || *n < 1 || *n > INT_MAX || colon + 1 >= text->size()) {
                return fail("--screenshot needs FRAME:FILE with a frame from 1, not '" + *text + "'");
            }
            line.screenshots.push_back({static_cast<int>(*n), text->substr(colon + 1)});
        } else if (arg == "--frame") {
            auto text = value();
            auto size = text ? parseFrame(*text) : std::nullopt;
            if (!size) return fail("--frame needs WIDTHxHEIGHT in pixels, such as 720x1280");
            line.frame = *size;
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
            if (!n || *n < 0 || *n > UINT_MAX) return fail("--seed needs a number from 0 to " + std::to_string(UINT_MAX));
            line.seed = static_cast<unsigned>(*n);
        } else if (arg == "--control") {
            line.control = true;
        } else if (arg == "--clock") {
            auto text = value();
            double seconds = 0;
            bool ok = false;
            if (text) {
                const char* end = text->data() + text->size();
                auto [ptr, ec] = std::from_chars(text->data(), end, seconds);
                ok = !text->empty() && ec == std::errc() && ptr == end && seconds >= 0 && seconds <= kMaxClock;
            }
            if (!ok) return fail("--clock needs a Unix time in seconds from 0 to " + std::to_string(kMaxClock));
            line.clock = seconds;
        } else {
            return fail("unknown option '" + arg + "'");
        }
    }

    if (line.headless && line.offscreen) return fail("--headless and --offscreen exclude each other");
    if (line.headless && !line.screenshots.empty()) {
        return fail("--headless draws nothing, so it cannot take screenshots; use --offscreen");
    }
    if (line.control && (line.frames > 0 || !line.screenshots.empty())) {
        return fail("--control runs frames and takes screenshots on command; drop --frames and --screenshot");
    }
    if (line.frames > 0) {
        for (const ScreenshotRequest& shot : line.screenshots) {
            if (shot.frame > line.frames) {
                return fail("--screenshot " + std::to_string(shot.frame) + ":" + shot.file +
                            " comes after the last frame (--frames " + std::to_string(line.frames) + ")");
            }
        }
    }
    return ParseResult{line, {}};
}

}  // namespace wingfire
