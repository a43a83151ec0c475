/*
 * Turns one line of text into a typed command or a message saying what was wrong with it. The line
 * is cut into words that only view the caller's buffer; the first word picks a branch, which
 * checks the argument count and converts the arguments. Text kept in the result is copied, so a
 * result may outlive the line. Bad input is reported by return value and no state is kept between
 * calls.
 */
#include "Command.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "engine/core/NumberText.h"

namespace wingfire::control {

namespace {

// A newline is not a blank here, since lines arrive without their break. Unlike std::isspace, the
// test does not depend on the locale and takes a negative char without a cast.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        // After trailing blanks start is already at the end of the line; the test keeps that from
        // adding an empty word, so a blank line gives no words.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole word as an integer of type T, or nothing (a sign other than '-', trailing
// characters, or a value out of T's range).
template <class T>
std::optional<T> parseInteger(std::string_view word) {
    T value{};
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character it cannot use and does not call that an error, so
    // the end is compared too: "12x" converts to 12 with end on the x and is refused.
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// The whole word as a finite coordinate within the bound; from_chars takes "inf" and "nan",
// which no touch can be at.
std::optional<float> parseCoordinate(std::string_view word) {
    double value = 0;
    auto [end, error] = engine::parseFloating(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    // The bound is tested on the double, before narrowing: 100000.001 would round to 100000 as a
    // float and pass.
    if (!std::isfinite(value) || std::fabs(value) > kMaxCoordinate) return std::nullopt;
    return static_cast<float>(value);
}

ParsedCommand fail(std::string error) { return {std::nullopt, std::move(error)}; }

ParsedCommand succeed(Command command) { return {std::move(command), {}}; }

// A word quoted into an error message, cut short so that an answer stays small whatever was
// sent.
std::string quoteWord(std::string_view word) {
    constexpr std::size_t kShown = 32;
    // The cut counts bytes, so it can split a UTF-8 character; JsonWriter replaces the broken
    // piece when the message is written. A word of 40 bytes comes out as 37: 32 shown, three dots
    // and two quotes.
    std::string shown(word.substr(0, kShown));
    if (word.size() > kShown) shown += "...";
    return "\"" + shown + "\"";
}

}  // namespace

ParsedCommand parseCommand(std::string_view line) {
    const std::vector<std::string_view> words = splitWords(line);
    if (words.empty()) return fail("empty command");
    const std::string_view name = words[0];
    const std::size_t arguments = words.size() - 1;

    if (name == "step") {
        if (arguments == 1) {
            // Zero is accepted and runs nothing. A malformed or out-of-range count falls through
            // to the same message as a wrong number of arguments.
            if (auto frames = parseInteger<int>(words[1]);
                frames && *frames >= 0 && *frames <= kMaxStepFrames) {
                Command command{CommandKind::Step};
                command.frames = *frames;
                return succeed(std::move(command));
            }
        }
        return fail("step takes one whole number of frames from 0 to " +
                    std::to_string(kMaxStepFrames));
    }

    if (name == "down" || name == "move" || name == "up" || name == "tap") {
        const CommandKind kind = name == "down"   ? CommandKind::Down
                                 : name == "move" ? CommandKind::Move
                                 : name == "up"   ? CommandKind::Up
                                                  : CommandKind::Tap;
        if (arguments == 2) {
            auto x = parseCoordinate(words[1]);
            auto y = parseCoordinate(words[2]);
            if (x && y) {
                Command command{kind};
                command.point = {*x, *y};
                return succeed(std::move(command));
            }
        }
        return fail(std::string(name) +
                    " takes two numbers X Y in design units, each within -100000..100000");
    }

    if (name == "dump" || name == "quit") {
        if (arguments != 0) return fail(std::string(name) + " takes no arguments");
        return succeed(Command{name == "dump" ? CommandKind::Dump : CommandKind::Quit});
    }

    if (name == "find") {
        if (arguments != 1) return fail("find takes one class name");
        Command command{CommandKind::Find};
        command.text = std::string(words[1]);
        return succeed(std::move(command));
    }

    if (name == "find-tag") {
        if (arguments == 1) {
            if (auto tag = parseInteger<int>(words[1])) {
                Command command{CommandKind::FindTag};
                command.tag = *tag;
                return succeed(std::move(command));
            }
        }
        return fail("find-tag takes one whole number");
    }

    if (name == "screenshot") {
        // The file is the rest of the line, so that names with spaces work.
        std::string_view rest = trim(line);
        // trim and splitWords agree on what a blank is, so the trimmed line starts with name. "
        // screenshot my shot.png " leaves "my shot.png", with the inner blank kept.
        rest.remove_prefix(name.size());
        rest = trim(rest);
        if (rest.empty()) return fail("screenshot takes a file name");
        Command command{CommandKind::Screenshot};
        command.text = std::string(rest);
        return succeed(std::move(command));
    }

    return fail("unknown command " + quoteWord(name) +
                " (commands: step, down, move, up, tap, dump, find, find-tag, screenshot, quit)");
}

}  // namespace wingfire::control
