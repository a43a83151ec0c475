#include "engine/backends/sdl/PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kReleaseSeconds = 0.25f;

}  // namespace

PeakLimiter::PeakLimiter(int sampleRate)
    : m_release(1.0f -
                std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(1, sampleRate))))) {
}

void PeakLimiter::process(float* samples, std::size_t frames, float gain) {
    float reduction = m_reduction;
    for (std::size_t i = 0; i < frames; ++i) {
        float& left = samples[2 * i];
        float& right = samples[2 * i + 1];
        left *= gain;
        right *= gain;
        // Recover toward no reduction, but never so far that this frame passes the ceiling:
        // a frame that would is turned down exactly to it.
        reduction += (1.0f - reduction) * m_release;
        const float peak = std::max(std::fabs(left), std::fabs(right));
        if (peak * reduction > kCeiling) reduction = kCeiling / peak;
        // NaN or infinity from a broken decoder must not reach the device either.
        left = std::isfinite(left) ? left * reduction : 0.0f;
        right = std::isfinite(right) ? right * reduction : 0.0f;
    }
    m_reduction = std::isfinite(reduction) ? reduction : 1.0f;
}

}  // namespace engine
