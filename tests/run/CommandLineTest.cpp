/*
 * Checks the command line parser from both sides: which fields a line of arguments fills, and
 * which exact message a bad line gets. Test lines are written as plain text, split into arguments
 * and passed to parseCommandLine, whose result holds either a commandLine or an error. The help
 * test instead walks the option table and looks each row up in the usage text, so a row added to
 * the table is covered without touching the test.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace wingfire {
namespace {

// Splits on whitespace only: quotes mean nothing here, so an argument with a space in it cannot be
// written this way. Empty text gives no arguments.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

TEST(CommandLine, ValuesArriveInTheirFieldsEitherSpelling) {
    for (const char* text :
         {"--frames 60 --frame 720x1280 --seed 7 --clock 1700000000.5 --volume 20,30 --lang zh "
          "--no-shake",
          "--frames=60 --frame=720x1280 --seed=7 --clock=1700000000.5 --volume=20,30 --lang=zh "
          "--no-shake"}) {
        SCOPED_TRACE(text);
        const ParseResult parsed = parseCommandLine(words(text));
        // Stops the test before the dereference below when the parse was refused.
        ASSERT_TRUE(parsed.commandLine) << parsed.error;
        const CommandLine& line = *parsed.commandLine;
        EXPECT_EQ(line.frames, 60);
        EXPECT_EQ(line.frame.width, 720);
        EXPECT_EQ(line.frame.height, 1280);
        EXPECT_TRUE(line.frameGiven);
        EXPECT_EQ(line.seed, 7u);
        // Exact comparison is fine: a half is a power of two, so a double holds this value without
        // rounding.
        EXPECT_EQ(line.clock, 1700000000.5);
        EXPECT_EQ(line.musicVolume, 20);
        EXPECT_EQ(line.effectsVolume, 30);
        EXPECT_EQ(line.language, "zh");
        EXPECT_TRUE(line.noShake);
    }
    const ParseResult plain = parseCommandLine({});
    ASSERT_TRUE(plain.commandLine);
    EXPECT_FALSE(plain.commandLine->language);
    EXPECT_FALSE(plain.commandLine->noShake);
    // A range fills both ends, 2-4 giving 2 and 4; a single number stands for both, so 3 gives 3
    // and 3.
    const ParseResult balance =
        parseCommandLine(words("--balance --balance-levels 2-4 --balance-planes 3 --jobs 2"));
    ASSERT_TRUE(balance.commandLine) << balance.error;
    EXPECT_EQ(balance.commandLine->firstLevel, 2);
    EXPECT_EQ(balance.commandLine->lastLevel, 4);
    EXPECT_EQ(balance.commandLine->firstPlane, 3);
    EXPECT_EQ(balance.commandLine->lastPlane, 3);
    EXPECT_EQ(balance.commandLine->jobs, 2);
}

TEST(CommandLine, RefusalsNameTheirReason) {
    struct Case {
        const char* args;
        const char* error;
    };
    // Messages are compared whole, so rewording one in the parser means changing it here. An
    // unknown long option is named without its value, while -h=1 is quoted entire.
    const std::vector<Case> cases = {
        {"--frames", "--frames needs a number of frames"},
        {"--lang fr", "--lang needs en or zh"},
        {"--lang", "--lang needs en or zh"},
        {"--no-shake=1", "--no-shake takes no value"},
        {"--frames=0", "--frames needs a positive number, not '0'"},
        {"--headless=1", "--headless takes no value"},
        {"--bogus=1", "unknown option '--bogus'"},
        {"-h=1", "unknown option '-h=1'"},
        {"--level 3", "--level, --plane, --no-relive, --summary and --shots belong to --autoplay"},
        {"--autoplay --plane 7", "--plane needs a number from 1 to 6"},
        {"--shots", "--shots needs a file or directory"},
        {"--balance-levels 3-2 --balance", "--balance-levels needs levels A-B from 0 to 14"},
        {"--jobs 2",
         "--balance-runs, --balance-relive, --balance-levels, --balance-planes, --balance-dir and "
         "--jobs belong to --balance"},
        {"--frames 3 --offscreen --screenshot 4:x.png",
         "--screenshot 4:x.png comes after the last frame (--frames 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ParseResult parsed = parseCommandLine(words(c.args));
        EXPECT_FALSE(parsed.commandLine);
        EXPECT_EQ(parsed.error, c.error);
    }
}

// --help is made from the table: every row once, in its order, help aligned in one column, and
// every row is an option the parser knows.
TEST(CommandLine, HelpListsEveryRowOfTheTable) {
    const std::string usage = usageText();
    // Moves past each row found, so a row printed out of table order is not found again and fails.
    std::size_t searchFrom = 0;
    std::set<std::string> names;
    for (const CommandLineOption& option : commandLineOptions()) {
        SCOPED_TRACE(option.name);
        EXPECT_TRUE(names.insert(option.name).second) << "listed twice";
        // The newline and indent tie the match to the start of a line; the space added in the
        // search keeps --balance from matching --balance-levels.
        const std::string left = std::string("\n  ") + option.name +
                                 (option.value ? std::string(" ") + option.value : "");
        const std::size_t at = usage.find(left + " ", searchFrom);
        ASSERT_NE(at, std::string::npos);
        searchFrom = at + 1;
        const std::size_t helpAt = usage.find_first_not_of(' ', at + left.size());
        // The match starts at the newline, so this is the help's column counted from 0. With a
        // space needed before it, indent, name and value have at most 23 characters.
        EXPECT_EQ(helpAt - at - 1, 24u);
        const std::string help = option.help;
        // Without a newline, find gives npos and substr keeps the whole help.
        const std::string firstLine = help.substr(0, help.find('\n'));
        EXPECT_EQ(usage.compare(helpAt, firstLine.size(), firstLine), 0);
        if (!option.value) {
            const ParseResult parsed = parseCommandLine({option.name});
            // A flag alone is known; it is refused only for what it needs beside it.
            EXPECT_EQ(parsed.error.find("unknown option"), std::string::npos) << parsed.error;
        }
    }
    EXPECT_TRUE(usage.ends_with(playingText()));
    ASSERT_TRUE(parseCommandLine({"-h"}).commandLine);
    EXPECT_TRUE(parseCommandLine({"-h"}).commandLine->help);
}

}  // namespace
}  // namespace wingfire
