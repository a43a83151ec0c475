#pragma once

#include <json/value.h>

#include <string>

/// Lenient reading of JSON text and of object members: a member that is missing or holds a
/// value of the wrong kind, or a number that does not fit, reads as 0, 0.0 or "", so that a
/// damaged file gives default values instead of stopping the game.
class JsonFields {
public:
    JsonFields() = delete;

    /// Parses `text` into `root` with JsonCpp's reader, past a UTF-8 byte-order mark; false,
    /// with `root` null, when the text is not JSON or is nested too deeply to read.
    static bool parse(const std::string& text, Json::Value& root);
    /// The integer member `key` of `object`; whole numbers only within the int range, real
    /// numbers truncated toward zero, true as 1; 0 for anything else.
    [[nodiscard]] static int readInt(const Json::Value& object, const char* key);
    /// The number member `key` of `object` as a float; 0.0 when it is not a number or does not
    /// fit a float.
    [[nodiscard]] static float readFloat(const Json::Value& object, const char* key);
    /// The string member `key` of `object`; "" when it is not a string.
    [[nodiscard]] static std::string readString(const Json::Value& object, const char* key);
};
