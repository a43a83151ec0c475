#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace wingfire::control {

/// Writes one JSON value into a string through RapidJSON's writer, which places the commas and
/// escapes the strings. Strings are taken as UTF-8 and always come out as valid JSON: bytes that
/// are not well-formed UTF-8 become U+FFFD, so text from outside (a corrupt save, a command of
/// binary bytes) cannot break an answer. Numbers that JSON cannot hold (NaN, infinities) are
/// written as null.
class JsonWriter {
public:
    JsonWriter() = default;

    /// Opens an object; until endObject() the writer expects key()/value pairs.
    JsonWriter& beginObject();
    /// Closes the innermost object.
    JsonWriter& endObject();
    /// Opens an array.
    JsonWriter& beginArray();
    /// Closes the innermost array.
    JsonWriter& endArray();
    /// Writes the key of the next member of the innermost object.
    JsonWriter& key(std::string_view name);

    /// Writes a string value.
    JsonWriter& value(std::string_view text);
    /// Writes a string value (so that literals do not turn into booleans).
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    /// Writes an integer value.
    JsonWriter& value(std::int64_t number);
    /// Writes an integer value.
    JsonWriter& value(int number) { return value(static_cast<std::int64_t>(number)); }
    /// Writes an unsigned integer value.
    JsonWriter& value(std::uint64_t number);
    /// Writes a number in its shortest form that reads back to the same double.
    JsonWriter& value(double number);
    /// Writes a number in its shortest form that reads back to the same float, so that design
    /// coordinates do not come out as 0.30000001192092896.
    JsonWriter& value(float number);
    /// Writes true or false.
    JsonWriter& value(bool flag);
    /// Writes null.
    JsonWriter& null();

    /// The text written so far; complete once every object and array is closed.
    [[nodiscard]] std::string str() const;
    /// Takes the text out, leaving the writer empty.
    [[nodiscard]] std::string take();

    /// Appends `text` to `out` as a quoted, escaped JSON string.
    static void appendQuoted(std::string& out, std::string_view text);

private:
    // `text` with each byte that does not begin a well-formed UTF-8 sequence replaced.
    const std::string& wellFormed(std::string_view text);

    rapidjson::StringBuffer m_buffer;
    rapidjson::Writer<rapidjson::StringBuffer> m_writer{m_buffer};
    std::string m_text;  // wellFormed()'s result
};

}  // namespace wingfire::control
