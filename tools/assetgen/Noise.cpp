/*
 * Computes repeating gradient noise: fbm() adds up octaves from at(), which blends the
 * contributions gradientDot() returns for the four corners of a lattice cell. The results depend
 * only on the seed, the periods and the arguments.
 */
#include "Noise.h"

#include <array>

#include "Math.h"

namespace assetgen {

namespace {

struct Gradient {
    float x;
    float y;
};

// 256 unit vectors spread evenly round the circle; looking them up avoids trigonometry per sample.
const Gradient* gradients() {
    static const auto table = [] {
        std::array<Gradient, 256> t{};
        for (std::size_t i = 0; i < t.size(); ++i) {
            const float a = static_cast<float>(i) / 256.0f * 2.0f * kPi;
            t[i] = {std::cos(a), std::sin(a)};
        }
        return t;
    }();
    return table.data();
}

}  // namespace

PeriodicNoise::PeriodicNoise(std::uint64_t seed, int periodX, int periodY)
    : m_seed(seed), m_periodX(periodX), m_periodY(periodY) {}

float PeriodicNoise::gradientDot(int ix, int iy, int px, int py, int octave, float dx,
                                 float dy) const {
    // Wraps the corner into [0, px), also for negative input: -1 with period 4 gives 3. Opposite
    // edges thus share gradients, which makes the noise tile.
    ix = ((ix % px) + px) % px;
    iy = ((iy % py) + py) % py;
    std::uint64_t h = m_seed ^ (static_cast<std::uint64_t>(ix) * 0x9E3779B185EBCA87ull) ^
                      (static_cast<std::uint64_t>(iy) * 0xC2B2AE3D27D4EB4Full) ^
                      (static_cast<std::uint64_t>(octave) * 0x165667B19E3779F9ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    // The hash mixes seed, corner and octave; its low 8 bits pick one of the 256 directions.
    const Gradient& g = gradients()[h & 255];
    return g.x * dx + g.y * dy;
}

float PeriodicNoise::at(float u, float v, int octave) const {
    const int scale = 1 << octave;
    const float x = u * static_cast<float>(scale);
    const float y = v * static_cast<float>(scale);
    // The period grows with the frequency, so each octave repeats over the same distance in u and
    // v.
    const int px = m_periodX * scale;
    const int py = m_periodY * scale;
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(ix);
    const float fy = y - static_cast<float>(iy);
    // This curve has zero slope and curvature at 0 and 1, which hides the cell borders.
    auto fade = [](float t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    const float sx = fade(fx);
    const float sy = fade(fy);
    const float n00 = gradientDot(ix, iy, px, py, octave, fx, fy);
    const float n10 = gradientDot(ix + 1, iy, px, py, octave, fx - 1, fy);
    const float n01 = gradientDot(ix, iy + 1, px, py, octave, fx, fy - 1);
    const float n11 = gradientDot(ix + 1, iy + 1, px, py, octave, fx - 1, fy - 1);
    return lerp(lerp(n00, n10, sx), lerp(n01, n11, sx), sy);
}

float PeriodicNoise::fbm(float u, float v, int octaves, float gain) const {
    float sum = 0;
    float amp = 1;
    float norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += at(u, v, o) * amp;
        norm += amp;
        amp *= gain;
    }
    // Dividing by the summed amplitudes keeps the range independent of the octave count, which
    // must be at least 1.
    return saturate(0.5f + sum / norm);
}

}  // namespace assetgen
