#include "SoundSettings.h"

#include <json/json.h>

#include <memory>

#include "engine/platform/FileUtils.h"

namespace wingfire {

namespace {

// A volume from the file, or `fallback` when it is no whole number from 0 to 100.
int volumeOf(const Json::Value& root, const char* key, int fallback) {
    const Json::Value& value = root[key];
    if (!value.isInt()) return fallback;
    const int volume = value.asInt();
    return volume >= 0 && volume <= 100 ? volume : fallback;
}

// Far more than the few keys the program writes.
constexpr std::size_t kLargestSettings = 1024 * 1024;

// The settings file's object; an empty object when it is missing, unreadable, no regular file,
// larger than any settings file, or no JSON object.
Json::Value readSettingsObject(const std::string& file) {
    Json::Value root(Json::objectValue);
    engine::FileUtils::FileRead read = engine::FileUtils::readRegularFile(file, kLargestSettings);
    if (read.result != engine::FileUtils::ReadResult::Read || read.tooLarge) return root;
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
    return parsed;
}

}  // namespace

SoundSettings readSoundSettings(const std::string& file) {
    SoundSettings settings;
    const Json::Value root = readSettingsObject(file);
    settings.music = volumeOf(root, "music", settings.music);
    settings.effects = volumeOf(root, "effects", settings.effects);
    if (root["mute"].isBool()) settings.muted = root["mute"].asBool();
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

}  // namespace wingfire
