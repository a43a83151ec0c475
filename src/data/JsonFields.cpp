#include "data/JsonFields.h"

#include <json/reader.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <exception>

namespace {

const Json::Value& member(const Json::Value& object, const char* key) {
    static const Json::Value kNull;
    if (!object.isObject()) return kNull;
    const Json::Value* found = object.find(key, key + std::char_traits<char>::length(key));
    return found != nullptr ? *found : kNull;
}

}  // namespace

bool JsonFields::parse(const std::string& text, Json::Value& root) {
    root = Json::Value();
    // The reader throws instead of failing for some input, such as nesting beyond its stack
    // limit; to the game that is just one more file that is not usable JSON.
    // Editors on some systems put a UTF-8 byte-order mark before the text; it is no damage.
    const std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    try {
        Json::Reader reader;
        if (reader.parse(text.data() + start, text.data() + text.size(), root, false)) return true;
    } catch (const std::exception&) {
    }
    root = Json::Value();
    return false;
}

int JsonFields::readInt(const Json::Value& object, const char* key) {
    const Json::Value& value = member(object, key);
    if (value.isInt()) return value.asInt();
    if (value.isDouble()) {
        double number = value.asDouble();
        // Only numbers whose truncation fits an int; converting any other is undefined.
        if (std::isfinite(number) && number > static_cast<double>(INT_MIN) - 1.0 &&
            number < static_cast<double>(INT_MAX) + 1.0) {
            return static_cast<int>(number);
        }
        return 0;
    }
    if (value.isBool()) return value.asBool() ? 1 : 0;
    return 0;
}

float JsonFields::readFloat(const Json::Value& object, const char* key) {
    const Json::Value& value = member(object, key);
    if (!value.isDouble()) return 0.0f;
    double number = value.asDouble();
    if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(FLT_MAX)) return 0.0f;
    return static_cast<float>(number);
}

std::string JsonFields::readString(const Json::Value& object, const char* key) {
    const Json::Value& value = member(object, key);
    return value.isString() ? value.asString() : std::string();
}
