#pragma once

#include <string>

namespace wingfire {

/// The player's sound settings, kept in "settings.json" in the data directory.
struct SoundSettings {
    /// Music volume, 0 to 100.
    int music = 100;
    /// Effects volume, 0 to 100.
    int effects = 100;
    /// Whether the sound is off.
    bool muted = false;

    bool operator==(const SoundSettings&) const = default;
};

/// The settings in `file`; the defaults for whatever is missing, malformed or out of range
/// (a file that cannot be read at all gives the defaults).
[[nodiscard]] SoundSettings readSoundSettings(const std::string& file);

/// Writes the settings to `file` whole or not at all (through a temporary file renamed over
/// it); false when that fails.
bool writeSoundSettings(const std::string& file, const SoundSettings& settings);

}  // namespace wingfire
