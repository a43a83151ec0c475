#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wingfire::control {

/// Writes one JSON value into a string, with the commas placed by the writer. Strings are taken
/// as UTF-8 and always come out as valid JSON: quotes, backslashes and control characters are
/// escaped, and bytes that are not well-formed UTF-8 become U+FFFD, so text from outside (a
/// corrupt save, a command of binary bytes) cannot break an answer. Numbers that JSON cannot
/// hold (NaN, infinities) are written as null.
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
    [[nodiscard]] const std::string& str() const { return m_out; }
    /// Takes the text out, leaving the writer empty.
    [[nodiscard]] std::string take();

    /// Appends `text` to `out` as a quoted, escaped JSON string.
    static void appendQuoted(std::string& out, std::string_view text);

private:
    void separate();

    std::string m_out;
    // One entry per open container: whether a value has been written into it yet.
    std::vector<bool> m_hasValue;
    bool m_afterKey = false;
};

}  // namespace wingfire::control
