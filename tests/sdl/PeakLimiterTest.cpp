/*
 * Feeds synthetic stereo sound through the peak limiter and measures what comes out. Sums of sine
 * tones act as mixed effects, and two helpers reduce a buffer to its count of full-scale samples
 * and its largest magnitude. The limiter works in place and takes a count of stereo frames, half
 * the number of floats. Its reduction carries over between calls, so their order within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/backends/sdl/PeakLimiter.h"

namespace engine::test {
namespace {

constexpr int kRate = 44100;

// Interleaved stereo: `voices` tones of amplitude `level` summed, as the mixer adds effects.
std::vector<float> chord(int voices, float level, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> out(2 * frames, 0.0f);
    for (std::size_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (int v = 0; v < voices; ++v)
            sum += level * std::sin(2 * M_PI * (110.0 + 37.0 * v) * static_cast<double>(i) / kRate);
        out[2 * i] = out[2 * i + 1] = static_cast<float>(sum);
    }
    return out;
}

std::size_t clipped(const std::vector<float>& samples) {
    std::size_t n = 0;
    for (float s : samples) n += std::fabs(s) >= 1.0f ? 1 : 0;
    return n;
}

float peak(const std::vector<float>& samples, std::size_t from = 0) {
    float p = 0;
    for (std::size_t i = from; i < samples.size(); ++i) p = std::max(p, std::fabs(samples[i]));
    return p;
}

TEST(PeakLimiter, LoudMixesStayBelowFullScaleAndQuietOnesPassUntouched) {
    struct Case {
        const char* name;
        int voices;
        float level;
        float gain;
    };
    // Twelve voices at 0.9 can sum to 10.8 and, through the gain of 0.3, to 3.24, while the single
    // tones never reach the ceiling.
    const std::vector<Case> cases = {
        {"a dozen effects at full level", 12, 0.9f, 1.0f},
        {"a dozen effects through a small gain", 12, 0.9f, 0.3f},
        {"one quiet tone", 1, 0.3f, 1.0f},
        {"just under the ceiling", 1, PeakLimiter::kCeiling - 0.01f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> in = chord(c.voices, c.level, 0.5);
        std::vector<float> out = in;
        PeakLimiter limiter(kRate);
        // In blocks, as the audio thread hands them over.
        for (std::size_t at = 0; at < out.size(); at += 2 * 1024) {
            // The loop steps in floats but the limiter counts frames: 22050 frames make 21 blocks
            // of 1024 and a last one of 546.
            limiter.process(out.data() + at, std::min<std::size_t>(1024, (out.size() - at) / 2),
                            c.gain);
        }
        EXPECT_EQ(clipped(out), 0u);
        EXPECT_LE(peak(out), PeakLimiter::kCeiling + 1e-6f);
        if (peak(in) * c.gain <= PeakLimiter::kCeiling) {
            for (std::size_t i = 0; i < in.size(); ++i)
                ASSERT_FLOAT_EQ(out[i], in[i] * c.gain) << i;
        } else {
            // Turned down, not cut off: the loud part still comes out near the ceiling.
            EXPECT_GT(peak(out), 0.9f * PeakLimiter::kCeiling);
        }
    }
}

TEST(PeakLimiter, ComesBackToFullLevelAfterALoudMoment) {
    PeakLimiter limiter(kRate);
    std::vector<float> loud = chord(16, 0.9f, 0.2);
    limiter.process(loud.data(), loud.size() / 2, 1.0f);
    // The reduction is a factor: 1 leaves the sound alone, and below 0.2 means less than a fifth
    // of the level remains.
    EXPECT_LT(limiter.getReduction(), 0.2f);
    // A second of a quiet tone afterwards: by its end it plays at its own level again.
    std::vector<float> quiet = chord(1, 0.4f, 1.0);
    limiter.process(quiet.data(), quiet.size() / 2, 1.0f);
    EXPECT_GT(limiter.getReduction(), 0.98f);
    // Only the second half is measured, from float 44100 or half a second on, which leaves the
    // limiter time to recover first.
    EXPECT_GT(peak(quiet, quiet.size() / 2), 0.39f);
}

TEST(PeakLimiter, BrokenSamplesAndMuteGiveSilence) {
    PeakLimiter limiter(kRate);
    std::vector<float> broken = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(), 0.5f, -0.5f};
    // Two frames: the first holds only NaN and infinity and must come out as zero, the second is
    // ordinary and must stay within the ceiling.
    limiter.process(broken.data(), 2, 1.0f);
    EXPECT_EQ(broken[0], 0.0f);
    EXPECT_EQ(broken[1], 0.0f);
    EXPECT_LE(std::fabs(broken[2]), PeakLimiter::kCeiling);

    std::vector<float> muted = chord(4, 0.9f, 0.1);
    limiter.process(muted.data(), muted.size() / 2, 0.0f);
    EXPECT_EQ(peak(muted), 0.0f);
}

}  // namespace
}  // namespace engine::test
