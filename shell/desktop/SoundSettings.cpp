#include "SoundSettings.h"

#include <json/json.h>

#include <memory>
#include <utility>

#include "engine/platform/FileUtils.h"

namespace wingfire {

namespace {

// A value as the file has it, for a complaint: "150", "\"50\"", "true".
std::string written(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    std::string text = Json::writeString(builder, value);
    constexpr std::size_t kLongest = 40;
    if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
    return text;
}

// A volume from the file, or `fallback` when it is no whole number from 0 to 100 (which is
// named in `complaints`).
int volumeOf(const Json::Value& root, const char* key, int fallback, const std::string& file,
             std::vector<std::string>* complaints) {
    if (!root.isMember(key)) return fallback;
    const Json::Value& value = root[key];
    if (value.isInt() && value.asInt() >= 0 && value.asInt() <= 100) return value.asInt();
    if (complaints != nullptr) {
        // Appended piece by piece: GCC 12 at -O3 sees a false overlap in a literal added
        // before a temporary string.
        std::string complaint = "\"";
        complaint += key;
        complaint += "\" in ";
        complaint += file;
        complaint += " is a whole number from 0 to 100, not ";
        complaint += written(value);
        complaint += "; using ";
        complaint += std::to_string(fallback);
        complaints->push_back(std::move(complaint));
    }
    return fallback;
}

// Far more than the few keys the program writes.
constexpr std::size_t kLargestSettings = 1024 * 1024;

// The settings file's object; an empty object when it is missing, unreadable, no regular file,
// larger than any settings file, or no JSON object. `damaged` (when given) is set when the file
// is there and read but is no JSON object.
Json::Value readSettingsObject(const std::string& file, bool* damaged = nullptr) {
    Json::Value root(Json::objectValue);
    engine::FileUtils::FileRead read = engine::FileUtils::readRegularFile(file, kLargestSettings);
    if (read.result != engine::FileUtils::ReadResult::Read) return root;
    if (damaged != nullptr) *damaged = true;
    if (read.tooLarge) return root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    const char* begin = read.text.data();
    try {
        if (!reader->parse(begin, begin + read.text.size(), &parsed, &errors) || !parsed.isObject())
            return root;
    } catch (const Json::Exception&) {
        // Nesting deeper than the reader goes: a damaged file like any other.
        return root;
    }
    if (damaged != nullptr) *damaged = false;
    return parsed;
}

}  // namespace

SoundSettings readSoundSettings(const std::string& file, std::vector<std::string>* complaints) {
    SoundSettings settings;
    bool damaged = false;
    const Json::Value root = readSettingsObject(file, &damaged);
    if (damaged && complaints != nullptr)
        complaints->push_back(file + " is no JSON object; the sound settings are the defaults");
    settings.music = volumeOf(root, "music", settings.music, file, complaints);
    settings.effects = volumeOf(root, "effects", settings.effects, file, complaints);
    if (root.isMember("mute")) {
        if (root["mute"].isBool()) {
            settings.muted = root["mute"].asBool();
        } else if (complaints != nullptr) {
            complaints->push_back("\"mute\" in " + file + " is true or false, not " +
                                  written(root["mute"]) + "; using false");
        }
    }
    return settings;
}

bool writeSoundSettings(const std::string& file, const SoundSettings& settings) {
    // What the sound does not own (the renderer, keys of a later version) stays as it was.
    Json::Value root = readSettingsObject(file);
    root["music"] = settings.music;
    root["effects"] = settings.effects;
    root["mute"] = settings.muted;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    // As saves are written: a new temporary file of its own (never one planted beside it),
    // synced, renamed over the old.
    return engine::FileUtils::getInstance().writeStringToFile(
        Json::writeString(builder, root) + '\n', file);
}

std::string readRendererSetting(const std::string& file) {
    const Json::Value value = readSettingsObject(file)["renderer"];
    return value.isString() ? value.asString() : std::string();
}

std::string readLanguageSetting(const std::string& file) {
    const Json::Value value = readSettingsObject(file)["lang"];
    return value.isString() ? value.asString() : std::string();
}

std::optional<bool> readShakeSetting(const std::string& file) {
    const Json::Value value = readSettingsObject(file)["shake"];
    if (!value.isBool()) return std::nullopt;
    return value.asBool();
}

}  // namespace wingfire
