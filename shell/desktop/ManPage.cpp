/*
 * Builds the manual page as one string of roff source: a title line, fixed sections, one tagged
 * entry per command line option, then the playing text and the files. Help and playing text are
 * flattened by joined() and then escaped by roff(); names and the version are only escaped. The
 * fixed literals already carry roff markup, so they bypass roff(), which would make their
 * backslashes print.
 */
#include "ManPage.h"

#include <string_view>

#include "CommandLine.h"

namespace wingfire {

namespace {

// Text as roff shows it: backslashes and dashes literal, no line taken for a request.
std::string roff(std::string_view text) {
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        // The zero-width \& goes in front, so a line ".5" becomes "\&.5" and still prints as ".5".
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
        lineStart = c == '\n';
    }
    return out;
}

// The help's lines joined into one paragraph.
std::string joined(std::string_view help) {
    std::string out(help);
    for (char& c : out) {
        if (c == '\n') c = ' ';
    }
    return out;
}

}  // namespace

std::string manPage(const std::string& date) {
    std::string version = versionText();
    // The version sits inside a quoted .TH argument, where a line break would end the request
    // early.
    if (!version.empty() && version.back() == '\n') version.pop_back();
    // Pages are appended piece by piece: GCC 12 at -O3 sees a false overlap in a literal
    // added before a temporary string.
    std::string page = ".TH WINGFIRE 6 \"";
    page += date;
    page += "\" \"";
    page += roff(version);
    page += "\" \"Games\"\n";
    page +=
        ".SH NAME\n"
        "wingfire \\- portrait, vertically scrolling plane shooter\n"
        ".SH SYNOPSIS\n"
        ".B wingfire\n"
        "[\\fIoptions\\fR]\n"
        ".SH DESCRIPTION\n"
        "Fly a plane up a scrolling sky; it fires by itself. Shoot down waves of enemies and\n"
        "their boss, collect coins and power\\-ups, and buy and upgrade planes in the hangar.\n"
        "Progress is kept in the data directory between runs.\n"
        ".SH OPTIONS\n"
        "A value follows its option as the next argument or after \\(lq=\\(rq.\n";
    for (const CommandLineOption& option : commandLineOptions()) {
        // .TP takes the next line as the tag and what follows as the indented body, so name, alias
        // and value must share one line.
        page += ".TP\n.B ";
        page += roff(option.name);
        if (option.alias != nullptr) {
            page += ", ";
            page += roff(option.alias);
        }
        if (option.value != nullptr) {
            page += " \\fI";
            page += roff(option.value);
            page += "\\fR";
        }
        page += "\n";
        // Joining comes first, so only the first character can need the line-start guard: "a\n.b"
        // becomes "a .b".
        page += roff(joined(option.help));
        page += "\n";
    }
    page += ".SH PLAYING\n";
    page += roff(joined(playingText()));
    page += "\n";
    page +=
        ".SH FILES\n"
        ".TP\n"
        ".I $XDG_DATA_HOME/wingfire/\n"
        "the progress and settings.json (the sound settings and the renderer), usually in\n"
        "\\fI~/.local/share/wingfire/\\fR\n";
    return page;
}

}  // namespace wingfire
