/*
 * Builds JSON text piece by piece in one string, working out the commas from what was written
 * before. A stack with one flag per open container, plus a flag for a key still waiting for its
 * value, is all the state this takes. Anything that starts a key, a value or a container first
 * settles the separator, then appends its text. The writer does not check nesting, so callers must
 * pair each begin with its end and follow each key with one value.
 */
#include "JsonWriter.h"

#include <charconv>
#include <cmath>
#include <type_traits>
#include <utility>

#include "engine/core/NumberText.h"

namespace wingfire::control {

namespace {

// Length of the well-formed UTF-8 sequence that starts at text[i], or 0 when the bytes there
// are not one (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF,
// or a sequence cut short).
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // The lead byte is read without a bounds check, so i must be inside the text. Bytes 0xC0 and
    // 0xC1 fit no branch below because they could only begin overlong forms of ASCII.
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // These limits apply to the second byte alone, the only one whose range depends on the lead.
    // E2 82 AC passes with length 3, while ED A0 80 fails because A0 is above the 9F allowed after
    // ED.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
        if (lead == 0xED) high = 0x9F;  // UTF-16 surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong below U+10000
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    // Must come before the continuation bytes are read, or a sequence cut off at the end of the
    // text would be read past its end.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

template <class T>
void appendNumber(std::string& out, T number) {
    if constexpr (std::is_floating_point_v<T>) {
        // The test exists only for floating types, and must run before formatting because JSON has
        // no spelling for NaN or infinity.
        if (!std::isfinite(number)) {
            out += "null";
            return;
        }
    }
    char buffer[64];
    std::to_chars_result result{};
    if constexpr (std::is_floating_point_v<T>) {
        result = engine::formatShortest(buffer, buffer + sizeof(buffer), number);
    } else {
        result = std::to_chars(buffer, buffer + sizeof(buffer), number);
    }
    // to_chars writes no terminating zero, so the end pointer sets the length. A 64-bit integer
    // needs at most 20 of the 64 characters.
    out.append(buffer, result.ptr);
}

}  // namespace

void JsonWriter::appendQuoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        out += "\\u00";
                        out += kHex[c >> 4];
                        out += kHex[c & 0xF];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
            // Skips one byte, not the length the lead promised, so valid text after a broken
            // sequence survives. E2 82 followed by "A" gives two replacement characters and then
            // the A.
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    out += '"';
}

void JsonWriter::separate() {
    // A value right after its key takes no comma and leaves the container's flag alone, since the
    // key has already set it. For {"a":1,"b":2}, key a finds the flag false and sets it, 1 uses up
    // m_afterKey, and key b finds the flag true and writes the comma.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasValue.empty()) {
        if (m_hasValue.back()) m_out += ',';
        m_hasValue.back() = true;
    }
}

JsonWriter& JsonWriter::beginObject() {
    // Runs before the push so that the new object counts as a value of its parent; after the push
    // it would mark the object itself as filled.
    separate();
    m_out += '{';
    m_hasValue.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    m_out += '}';
    // Dropping the entry brings back the parent's flag, already true, so the next sibling gets its
    // comma. The check keeps an extra close from popping an empty stack.
    if (!m_hasValue.empty()) m_hasValue.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    m_out += '[';
    m_hasValue.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    m_out += ']';
    if (!m_hasValue.empty()) m_hasValue.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    appendQuoted(m_out, name);
    m_out += ':';
    // Set after separate(), which would otherwise use it up at once; the next value or container
    // then follows the colon directly.
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    appendQuoted(m_out, text);
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    separate();
    appendNumber(m_out, number);
    return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t number) {
    separate();
    appendNumber(m_out, number);
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    separate();
    appendNumber(m_out, number);
    return *this;
}

JsonWriter& JsonWriter::value(float number) {
    separate();
    appendNumber(m_out, number);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    m_out += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    m_out += "null";
    return *this;
}

std::string JsonWriter::take() {
    std::string out = std::move(m_out);
    // A moved-from string has an unspecified value, so it is cleared explicitly. With the stack
    // and the key flag reset too, the writer can start a new document even if the last was left
    // unfinished.
    m_out.clear();
    m_hasValue.clear();
    m_afterKey = false;
    return out;
}

}  // namespace wingfire::control
