/*
 * Checks the JSON text that JsonWriter produces, both byte for byte and by reading it back with a
 * strict parser. Strings go through appendQuoted in two small helpers, one giving the bare literal
 * for exact comparison and one wrapping it in an array for parsing. The other tests drive a writer
 * through nested begin and end calls and compare the finished text, including its reuse after
 * take().
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "JsonWriter.h"

namespace wingfire::control {
namespace {

std::string asJsonString(std::string_view text) {
    std::string out;
    JsonWriter::appendQuoted(out, text);
    return out;
}

/// `text` quoted as the one element of a JSON array (built by appending: `"[" + quoted` trips a
/// false -Wrestrict of g++ 12 at -O3).
std::string asJsonArray(std::string_view text) {
    // Strict JsonCpp accepts only an array or an object at the root, so a bare string would not
    // parse.
    std::string out = "[";
    JsonWriter::appendQuoted(out, text);
    return out += ']';
}

TEST(JsonWriterTest, EscapesWhatJsonRequiresAndKeepsUtf8) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // Inputs holding a NUL need an explicit length, or the string would end at it. In malformed
    // UTF-8 each rejected byte gives its own U+FFFD: E5 8F before "x" gives two and keeps the "x",
    // and F4 90 80 80 gives four.
    const std::vector<Case> cases = {
        {"plain", "plane_1.png", R"("plane_1.png")"},
        {"quote and backslash", R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
        {"short escapes", "a\nb\tc\rd\be\ff", R"("a\nb\tc\rd\be\ff")"},
        {"other control bytes", std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
        {"NUL", std::string("a\0b", 3), R"("a\u0000b")"},
        {"Chinese stays as it is", "发现号 \"暴风\"", "\"发现号 \\\"暴风\\\"\""},
        {"four-byte character", "\xF0\x9F\x9A\x80", "\"\xF0\x9F\x9A\x80\""},
        {"stray continuation byte", "a\x80z", "\"a\xEF\xBF\xBDz\""},
        {"lone lead byte", "\xE5", "\"\xEF\xBF\xBD\""},
        {"cut sequence then ASCII",
         "\xE5\x8F"
         "x",
         "\"\xEF\xBF\xBD\xEF\xBF\xBDx\""},
        {"overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80",
         "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(asJsonString(c.in), c.out);
        // Whatever went in, a strict parser takes what came out.
        Json::Value back = test::parseJson(asJsonArray(c.in));
        ASSERT_TRUE(back.isArray());
        EXPECT_TRUE(back[0].isString());
    }
}

TEST(JsonWriterTest, EveryByteValueGivesValidJson) {
    std::string all;
    // The counter is an int because a char could not reach 256. In this ascending order no byte
    // from 0x80 up is followed by what it would need to form a character, so only the first 128
    // can be compared as they were.
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    Json::Value back = test::parseJson(asJsonArray(all));
    ASSERT_TRUE(back.isArray());
    // The ASCII part survives exactly.
    EXPECT_EQ(back[0].asString().substr(0, 128), all.substr(0, 128));
}

TEST(JsonWriterTest, PlacesCommasAndWritesNumbersInTheirShortestForm) {
    JsonWriter out;
    out.beginObject();
    out.key("a")
        .value(1)
        .key("b")
        .beginArray()
        .value(0.1f)
        .value(-2.5)
        .value(true)
        .null()
        .endArray();
    out.key("c").beginObject().endObject();
    out.key("d").beginArray().endArray();
    // JSON has no NaN or infinity, so both come out as null and the key still has a value.
    out.key("e").value(std::numeric_limits<double>::quiet_NaN());
    out.key("f").value(std::numeric_limits<float>::infinity());
    // Both integers lie past 2^53. Through a double, -9007199254740993 would lose its last digit
    // and end in 992.
    out.key("g").value(std::uint64_t{18446744073709551615u});
    out.key("h").value(std::int64_t{-9007199254740993});
    out.key("i").value(320.0f);
    out.endObject();
    EXPECT_EQ(out.str(), R"({"a":1,"b":[0.1,-2.5,true,null],"c":{},"d":[],"e":null,"f":null,)"
                         R"("g":18446744073709551615,"h":-9007199254740993,"i":320})");
    Json::Value back = test::parseJson(out.str());
    EXPECT_FLOAT_EQ(back["b"][0].asFloat(), 0.1f);
    EXPECT_EQ(back["g"].asUInt64(), 18446744073709551615u);
}

TEST(JsonWriterTest, TakeEmptiesTheWriterForTheNextValue) {
    JsonWriter out;
    out.beginArray().value("x").endArray();
    EXPECT_EQ(out.take(), R"(["x"])");
    // The second array must start with no comma, though one was already written to the same
    // object.
    out.beginArray().value("y").endArray();
    EXPECT_EQ(out.str(), R"(["y"])");
}

}  // namespace
}  // namespace wingfire::control
