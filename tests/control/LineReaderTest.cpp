/*
 * Feeds text to a LineReader with a small byte limit and compares the whole sequence of results.
 * readAll collects status and line until End, so a case also fails when a result is missing or one
 * too many.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "LineReader.h"

namespace wingfire::control {
namespace {

struct Read {
    LineReader::Status status;
    std::string line;
    bool operator==(const Read&) const = default;
};

// End itself is not recorded. The same string is passed to each read, so a TooLong result expected
// with "" also shows that the previous line's text is cleared.
std::vector<Read> readAll(const std::string& input, std::size_t maxBytes) {
    std::istringstream in(input);
    LineReader reader(in, maxBytes);
    std::vector<Read> reads;
    std::string line;
    for (;;) {
        LineReader::Status status = reader.read(line);
        if (status == LineReader::Status::End) break;
        reads.push_back({status, line});
    }
    return reads;
}

using S = LineReader::Status;

TEST(LineReaderTest, SplitsLinesAndSkipsOverlongOnesWhole) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<Read> reads;
    };
    // The limit is 5 bytes without the break: "12345" passes, while "123456" gives one TooLong and
    // reading resumes at "x". Only \n ends a line, so a \r stays in it.
    const std::vector<Case> cases = {
        {"nothing", "", {}},
        {"two lines", "a\nb\n", {{S::Line, "a"}, {S::Line, "b"}}},
        {"last line without a break", "a\nb", {{S::Line, "a"}, {S::Line, "b"}}},
        {"empty lines count", "\n\n", {{S::Line, ""}, {S::Line, ""}}},
        {"exactly the limit", "12345\nx\n", {{S::Line, "12345"}, {S::Line, "x"}}},
        {"exactly the limit at the end", "12345", {{S::Line, "12345"}}},
        {"one past the limit", "123456\nx\n", {{S::TooLong, ""}, {S::Line, "x"}}},
        {"far past the limit",
         std::string(100000, 'z') + "\nstep\n",
         {{S::TooLong, ""}, {S::Line, "step"}}},
        {"overlong at the end", std::string(100, 'z'), {{S::TooLong, ""}}},
        {"binary bytes kept",
         std::string("a\0\xFF\r\n", 5),
         {{S::Line, std::string("a\0\xFF\r", 4)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.input, 5), c.reads);
    }
}

}  // namespace
}  // namespace wingfire::control
