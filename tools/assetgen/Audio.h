#pragma once

#include <string>
#include <vector>

namespace assetgen {

/// The sample rate of every sound of the pack (mono).
inline constexpr int kSampleRate = 22050;

/// Mono audio as floats in [-1, 1].
using Samples = std::vector<float>;

/// Encodes mono samples as a constant-bit-rate MP3 (with an Info frame that carries the
/// encoder delay, so players can loop it without a gap); returns false when it cannot write.
[[nodiscard]] bool writeMp3(const std::string& path, const Samples& samples);
/// Writes mono samples as a 16-bit PCM RIFF WAVE file.
[[nodiscard]] bool writeWav(const std::string& path, const Samples& samples);

namespace sound {

/// A looping music track by pack name ("Title", "Stage1", "Stage2", "Stage3", "GameOver").
[[nodiscard]] Samples music(const std::string& name);
/// A short effect by pack name ("Explosion", "Fly", "GainGold", "GainJewel", "GainMissile",
/// "warning").
[[nodiscard]] Samples effect(const std::string& name);

}  // namespace sound
}  // namespace assetgen
