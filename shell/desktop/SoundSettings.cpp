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

}  // namespace

SoundSettings readSoundSettings(const std::string& file) {
    SoundSettings settings;
    std::ifstream in(file, std::ios::binary);
    if (!in) return settings;
    std::ostringstream text;
    text << in.rdbuf();
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string errors;
    std::istringstream stream(text.str());
    if (!Json::parseFromStream(builder, stream, &root, &errors) || !root.isObject())
        return settings;
    settings.music = volumeOf(root, "music", settings.music);
    settings.effects = volumeOf(root, "effects", settings.effects);
    if (root["mute"].isBool()) settings.muted = root["mute"].asBool();
    return settings;
}

bool writeSoundSettings(const std::string& file, const SoundSettings& settings) {
    Json::Value root(Json::objectValue);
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

}  // namespace wingfire
