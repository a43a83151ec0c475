#pragma once

#include <cstdint>

namespace assetgen {

/// Gradient noise that repeats with a whole number of lattice cells in each direction, so
/// pictures made from it (the scrolling backgrounds above all) tile without a seam.
class PeriodicNoise {
public:
    /// Noise with the given seed; `periodX` and `periodY` are the repeat lengths in cells of the
    /// first octave.
    PeriodicNoise(std::uint64_t seed, int periodX, int periodY);

    /// One octave at (u, v) measured in first-octave cells; about -0.7 to 0.7.
    [[nodiscard]] float at(float u, float v, int octave) const;
    /// Fractal sum of octaves (each twice the frequency, gain times the amplitude), in about
    /// [0, 1]; u and v in first-octave cells.
    [[nodiscard]] float fbm(float u, float v, int octaves, float gain = 0.5f) const;

private:
    [[nodiscard]] float gradientDot(int ix, int iy, int px, int py, int octave, float dx,
                                    float dy) const;

    std::uint64_t m_seed;
    int m_periodX;
    int m_periodY;
};

}  // namespace assetgen
