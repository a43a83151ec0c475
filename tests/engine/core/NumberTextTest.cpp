/*
 * Holds the portable number formatter and parser against std::to_chars and std::from_chars, using
 * the standard library as the oracle instead of written-out expectations. Formatting is compared
 * through one helper that runs either form, over chosen values and then many random bit patterns.
 * Parsing is compared on value, error code and stopping point, for double and float alike.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <system_error>

#include "engine/core/NumberText.h"

namespace engine {
namespace {

// The portable forms must give what the standard library gives, wherever it has the
// floating-point forms (here): the browser build uses them, and its control channel must answer
// byte for byte as the desktop's does.
template <class T>
std::string shortest(T value, bool portableForm) {
    char buffer[64];
    // Both branches take the same buffer and give the same result type, so any difference in the
    // text comes from the formatter. A failure becomes "(error)", which lets two failures compare
    // equal and a lone one show up.
    const std::to_chars_result result =
        portableForm ? portable::formatShortest(buffer, buffer + sizeof buffer, value)
                     : std::to_chars(buffer, buffer + sizeof buffer, value);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : "(error)";
}

TEST(NumberText, PortableShortestTextIsTheStandardLibrarysText) {
    // The values sit where the form of the text changes. The standard picks the shorter of plain
    // and exponent notation, plain on a tie: 0.001 stays as it is because 1e-03 is just as long,
    // while 1e-5 becomes 1e-05. The smallest subnormal, the largest double and the infinities
    // close the range.
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -1.0,
                              100.0,
                              1e20,
                              1e21,
                              1e22,
                              123456789012345680.0,
                              0.1,
                              0.001,
                              1e-5,
                              1.5e-7,
                              3.141592653589793,
                              2.0 / 3.0,
                              1700000000.0,
                              1700000000.016667,
                              640.0 * 1920 / 1080,
                              5e-324,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (double value : doubles) {
        SCOPED_TRACE(value);
        EXPECT_EQ(shortest(value, true), shortest(value, false));
    }
    const float floats[] = {0.0f,  1.0f,    0.1f,  320.5f,      1137.7778f,
                            1e-3f, 3.4e38f, 1e10f, 16777216.0f, 1.17549435e-38f};
    for (float value : floats) {
        SCOPED_TRACE(value);
        EXPECT_EQ(shortest(value, true), shortest(value, false));
    }
    // Random bit patterns cover every exponent; positions and times are the common case.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // The generator has a fixed seed, so a failing pattern comes up again on the next run.
        std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // A NaN has no single text to agree on, as its sign and payload are random here too.
        if (std::isnan(value)) continue;
        ASSERT_EQ(shortest(value, true), shortest(value, false)) << "bits " << bits;
        // The cast to int comes before the subtraction, or the unsigned value would wrap below
        // zero. The result runs from -1562.5 to just under 1562.5 in steps of 1/64, which a float
        // holds exactly.
        const float position = static_cast<float>(static_cast<int>(bits % 200000) - 100000) / 64.0f;
        ASSERT_EQ(shortest(position, true), shortest(position, false));
        const float scaled = static_cast<float>(value);
        if (!std::isnan(scaled)) {
            ASSERT_EQ(shortest(scaled, true), shortest(scaled, false));
        }
    }
}

TEST(NumberText, PortableParsingTakesWhatTheStandardLibraryTakes) {
    // Besides plain numbers, the list has unfinished exponents, signs and spaces that from_chars
    // refuses, names for infinity and NaN, trailing letters, and values too large or too small for
    // the type.
    const char* const texts[] = {
        "0",      "-0",     "12",   "12.5",          ".5",           "5.",
        "1e3",    "1E-3",   "1e",   "1e+",           "1.5e+2x",      "+1",
        " 1",     "-",      ".",    "-.e1",          "inf",          "-Infinity",
        "nan",    "nan(1)", "infx", "0x1p3",         "1e999",        "-1e999",
        "1e-999", "12abc",  "",     "1700000000.25", "3.4028235e38", "1e-46"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const char* last = text + std::strlen(text);
        // from_chars leaves the value alone when it fails, so both start at the same 7: after a
        // refused text such as "+1" the comparison below also proves that the portable parser
        // wrote nothing.
        double mine = 7, theirs = 7;
        const std::from_chars_result a = portable::parseFloating(text, last, mine);
        const std::from_chars_result b = std::from_chars(text, last, theirs);
        EXPECT_EQ(a.ec, b.ec);
        // The end pointer tells how much was taken: "12abc" stops after 2 characters, and "1e+"
        // after 1, since an exponent without digits is not part of the number.
        EXPECT_EQ(a.ptr - text, b.ptr - text);
        // NaN differs even from itself, so it needs its own check.
        if (std::isnan(theirs)) {
            EXPECT_TRUE(std::isnan(mine));
        } else {
            EXPECT_EQ(mine, theirs);
        }
        // Float gets its own pass because its range is narrower: "1e-46" is an ordinary double but
        // too small for a float.
        float mineF = 7, theirsF = 7;
        const std::from_chars_result c = portable::parseFloating(text, last, mineF);
        const std::from_chars_result d = std::from_chars(text, last, theirsF);
        EXPECT_EQ(c.ec, d.ec);
        EXPECT_EQ(c.ptr - text, d.ptr - text);
        if (!std::isnan(theirsF)) {
            EXPECT_EQ(mineF, theirsF);
        }
    }
}

}  // namespace
}  // namespace engine
