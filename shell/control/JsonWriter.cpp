/*
 * Builds JSON text by feeding RapidJSON's writer, which appends to m_buffer. Keys and strings
 * first pass through wellFormed(), and floating-point numbers through writeShortest(). The
 * channel's own escape style is applied only when the text is read out by str() or take(), so the
 * buffer itself holds RapidJSON's form.
 */
#include "JsonWriter.h"

#include <rapidjson/encodings.h>
#include <rapidjson/memorystream.h>

#include <charconv>
#include <cmath>

#include "engine/core/NumberText.h"

namespace wingfire::control {

namespace {

// The escapes as the channel has always written them, where RapidJSON's differ: the hex digits
// of \u escapes in lower case, and DEL escaped.
std::string withOurEscapes(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '\x7F') {
            out += "\\u007f";
        } else if (c == '\\' && i + 1 < json.size()) {
            // An escape: a backslash of the text itself comes out as "\\".
            const std::size_t length = json[i + 1] == 'u' ? 6 : 2;
            for (std::size_t k = i; k < i + length && k < json.size(); ++k) {
                const char e = json[k];
                out += e >= 'A' && e <= 'F' ? static_cast<char>(e - 'A' + 'a') : e;
            }
            i += length - 1;
        } else {
            out += c;
        }
    }
    return out;
}

template <class T>
void writeShortest(rapidjson::Writer<rapidjson::StringBuffer>& writer, T number) {
    // A value has to be written even here, or the key before it would be left without one.
    if (!std::isfinite(number)) {
        writer.Null();
        return;
    }
    char buffer[64];
    const std::to_chars_result result =
        engine::formatShortest(buffer, buffer + sizeof(buffer), number);
    writer.RawValue(buffer, static_cast<std::size_t>(result.ptr - buffer), rapidjson::kNumberType);
}

}  // namespace

// Decodes one sequence at a time and copies its bytes unchanged. After a failure it moves on by a
// single byte, so a good character behind a bad one survives: the bytes 61 C3 28 give "a", U+FFFD
// and "(". The result lives in m_text and lasts only until the next call.
const std::string& JsonWriter::wellFormed(std::string_view text) {
    m_text.clear();
    for (std::size_t i = 0; i < text.size();) {
        rapidjson::MemoryStream stream(text.data() + i, text.size() - i);
        unsigned codepoint = 0;
        if (rapidjson::UTF8<>::Decode(stream, &codepoint)) {
            m_text.append(text.substr(i, stream.Tell()));
            i += stream.Tell();
        } else {
            m_text += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
            ++i;
        }
    }
    return m_text;
}

void JsonWriter::appendQuoted(std::string& out, std::string_view text) {
    JsonWriter writer;
    writer.value(text);
    out += writer.take();
}

JsonWriter& JsonWriter::beginObject() {
    m_writer.StartObject();
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    m_writer.EndObject();
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    m_writer.StartArray();
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    m_writer.EndArray();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    const std::string& text = wellFormed(name);
    m_writer.Key(text.data(), static_cast<rapidjson::SizeType>(text.size()), true);
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    const std::string& checked = wellFormed(text);
    m_writer.String(checked.data(), static_cast<rapidjson::SizeType>(checked.size()), true);
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    m_writer.Int64(number);
    return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t number) {
    m_writer.Uint64(number);
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    writeShortest(m_writer, number);
    return *this;
}

JsonWriter& JsonWriter::value(float number) {
    writeShortest(m_writer, number);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    m_writer.Bool(flag);
    return *this;
}

JsonWriter& JsonWriter::null() {
    m_writer.Null();
    return *this;
}

std::string JsonWriter::str() const {
    return withOurEscapes({m_buffer.GetString(), m_buffer.GetSize()});
}

std::string JsonWriter::take() {
    std::string out = str();
    m_buffer.Clear();
    // Clearing the buffer is not enough: the writer also remembers its nesting and that a root
    // value was written, and would not accept a second one.
    m_writer.Reset(m_buffer);
    return out;
}

}  // namespace wingfire::control
