#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wingfire {

/// The player's sound settings, kept in "settings.json" in the data directory beside the other
/// settings of the program (the renderer).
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
/// (a file that cannot be read at all gives the defaults). Each value that is there but
/// unusable, and a file that is there but no JSON object, is named in a line of `complaints`
/// (when given), such as `"music" in FILE is a whole number from 0 to 100, not 150; using 100`.
[[nodiscard]] SoundSettings readSoundSettings(const std::string& file,
                                              std::vector<std::string>* complaints = nullptr);

/// Writes the settings to `file` whole or not at all (through a temporary file renamed over
/// it), keeping the file's other keys; false when that fails.
bool writeSoundSettings(const std::string& file, const SoundSettings& settings);

/// The "renderer" key of the settings in `file` as written ("gl" or "sdl" are the choices);
/// empty when the file or the key is missing, or the key is no string.
[[nodiscard]] std::string readRendererSetting(const std::string& file);

/// The "lang" key of the settings in `file` as written ("en" or "zh" are the choices); empty
/// when the file or the key is missing, or the key is no string.
[[nodiscard]] std::string readLanguageSetting(const std::string& file);

/// The "shake" key of the settings in `file` (false turns the screen shake and the hit flashes
/// off); none when the file or the key is missing, or the key is no true or false.
[[nodiscard]] std::optional<bool> readShakeSetting(const std::string& file);

}  // namespace wingfire
