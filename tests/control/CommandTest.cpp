/*
 * Feeds single lines to parseCommand and checks its two outcomes: a command with its fields filled
 * in, or no command and an error text. The first two tests are tables, so a new rule of the
 * grammar is one more row. Several accepted rows sit exactly on a limit that a refused row steps
 * just past.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Command.h"

namespace wingfire::control {
namespace {

TEST(CommandTest, ReadsEveryCommand) {
    struct Case {
        std::string line;
        CommandKind kind;
        int frames;
        engine::Vec2 point;
        std::string text;
        int tag;
    };
    // Fields a command does not use are expected at zero or empty, so a stray write shows. Blanks
    // around words and a trailing carriage return are dropped, and 1e3 reads as 1000. A screenshot
    // name keeps its inner space but loses the one at the end.
    const std::vector<Case> cases = {
        {"step 120", CommandKind::Step, 120, {}, "", 0},
        {"step 0", CommandKind::Step, 0, {}, "", 0},
        {"step 1000000", CommandKind::Step, 1000000, {}, "", 0},
        {"  step\t7 \r", CommandKind::Step, 7, {}, "", 0},
        {"down 320 480", CommandKind::Down, 0, {320, 480}, "", 0},
        {"move -12.5 1e3", CommandKind::Move, 0, {-12.5f, 1000}, "", 0},
        {"up 0 0", CommandKind::Up, 0, {0, 0}, "", 0},
        {"tap 100000 -100000", CommandKind::Tap, 0, {100000, -100000}, "", 0},
        {"dump", CommandKind::Dump, 0, {}, "", 0},
        {"find MenuItemImage", CommandKind::Find, 0, {}, "MenuItemImage", 0},
        {"find-tag -1", CommandKind::FindTag, 0, {}, "", -1},
        {"find-tag 2147483647", CommandKind::FindTag, 0, {}, "", 2147483647},
        {"screenshot /tmp/a b.png ", CommandKind::Screenshot, 0, {}, "/tmp/a b.png", 0},
        {"quit", CommandKind::Quit, 0, {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ParsedCommand parsed = parseCommand(c.line);
        // Stops before the dereferences below, which need a command to be present.
        ASSERT_TRUE(parsed.command) << parsed.error;
        EXPECT_EQ(parsed.command->kind, c.kind);
        EXPECT_EQ(parsed.command->frames, c.frames);
        EXPECT_EQ(parsed.command->point, c.point);
        EXPECT_EQ(parsed.command->text, c.text);
        EXPECT_EQ(parsed.command->tag, c.tag);
    }
}

TEST(CommandTest, RefusesMalformedLinesSayingWhatTheCommandTakes) {
    struct Case {
        std::string line;
        std::string errorStart;
    };
    // Command words are case-sensitive. A step count is plain digits up to 1000000, so a sign, a
    // fraction, hex or trailing letters fail. Coordinates must be finite and at most 100000 either
    // way, so 100000.5 fails. The line with a NUL is built with its length, or it would end after
    // "st".
    const std::vector<Case> cases = {
        {"", "empty command"},
        {" \t\r", "empty command"},
        {"jump", "unknown command \"jump\""},
        {"STEP 1", "unknown command"},
        {std::string("st\0ep 1", 7), "unknown command"},
        {"\xFF\xFE", "unknown command"},
        {"step", "step takes"},
        {"step -1", "step takes"},
        {"step +1", "step takes"},
        {"step 1000001", "step takes"},
        {"step 4000000000", "step takes"},
        {"step 99999999999999999999999", "step takes"},
        {"step 1.5", "step takes"},
        {"step 0x10", "step takes"},
        {"step 12abc", "step takes"},
        {"step 1 2", "step takes"},
        {"down 1", "down takes"},
        {"down 1 2 3", "down takes"},
        {"move x 2", "move takes"},
        {"up 1 nan", "up takes"},
        {"tap inf 0", "tap takes"},
        {"tap 100000.5 0", "tap takes"},
        {"tap 0 -1e300", "tap takes"},
        {"tap 0 1e999", "tap takes"},
        {"tap 1,5 2", "tap takes"},
        {"dump now", "dump takes no arguments"},
        {"quit 0", "quit takes no arguments"},
        {"find", "find takes one class name"},
        {"find A B", "find takes one class name"},
        {"find-tag", "find-tag takes"},
        {"find-tag 2147483648", "find-tag takes"},
        {"find-tag seven", "find-tag takes"},
        {"screenshot", "screenshot takes a file name"},
        {"screenshot   ", "screenshot takes a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ParsedCommand parsed = parseCommand(c.line);
        EXPECT_FALSE(parsed.command);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the rest of the message may be reworded freely.
        EXPECT_EQ(parsed.error.rfind(c.errorStart, 0), 0u) << parsed.error;
    }
}

TEST(CommandTest, AnUnknownWordIsQuotedShortInTheError) {
    const std::string word(5000, 'x');
    ParsedCommand parsed = parseCommand(word);
    ASSERT_FALSE(parsed.command);
    EXPECT_LT(parsed.error.size(), 200u);
    // The dots before the closing quote show that the word was cut, not quoted whole.
    EXPECT_NE(parsed.error.find("xxx...\""), std::string::npos);
}

}  // namespace
}  // namespace wingfire::control
