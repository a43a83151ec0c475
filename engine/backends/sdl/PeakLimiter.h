#pragma once

#include <cstddef>

namespace engine {

/// The last stage of the mix: scales interleaved stereo float samples by a gain and keeps every
/// output sample within a ceiling below full scale, so a loud moment is turned down instead of
/// clipped. The gain drops at once on a peak that would pass the ceiling and recovers slowly
/// (about a quarter of a second), which keeps the pumping small. Only the audio thread calls
/// process(); the gain is set between blocks.
class PeakLimiter {
public:
    /// A limiter for `sampleRate` frames a second.
    explicit PeakLimiter(int sampleRate);

    /// Scales `frames` stereo frames in place by the gain, then limits them to the ceiling.
    void process(float* samples, std::size_t frames, float gain);
    /// The limiter's own gain reduction at the end of the last block, 1 when it does nothing.
    [[nodiscard]] float getReduction() const { return m_reduction; }

    /// The highest magnitude a sample leaves with: 0.95, about -0.45 dB below full scale.
    static constexpr float kCeiling = 0.95f;

private:
    float m_release;
    float m_reduction = 1.0f;
};

}  // namespace engine
