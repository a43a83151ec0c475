#include "SoundSettings.h"

#include <json/json.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace wingfire {

namespace {

// A volume from the file, or `fallback` when it is no whole number from 0 to 100.
int volumeOf(const Json::Value& root, const char* key, int fallback) {
    const Json::Value& value = root[key];
    if (!value.isInt()) return fallback;
    const int volume = value.asInt();
    return volume >= 0 && volume <= 100 ? volume : fallback;
}

// The settings file's object; an empty object when it is missing, unreadable or no JSON object.
Json::Value readSettingsObject(const std::string& file) {
    Json::Value root(Json::objectValue);
    std::ifstream in(file, std::ios::binary);
    if (!in) return root;
    std::ostringstream text;
    text << in.rdbuf();
    Json::CharReaderBuilder builder;
    Json::Value parsed;
    std::string errors;
    std::istringstream stream(text.str());
    if (!Json::parseFromStream(builder, stream, &parsed, &errors) || !parsed.isObject())
        return root;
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
    const std::string temporary = file + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << Json::writeString(builder, root) << '\n';
        if (!out.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string readRendererSetting(const std::string& file) {
    const Json::Value value = readSettingsObject(file)["renderer"];
    return value.isString() ? value.asString() : std::string();
}

}  // namespace wingfire
