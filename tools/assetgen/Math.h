#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace assetgen {

/// Pi in single precision, the precision every drawing routine works in.
inline constexpr float kPi = 3.14159265f;

/// A point or vector in image pixels: x to the right, y downwards (row order).
struct Vec2 {
    float x = 0;  ///< To the right.
    float y = 0;  ///< Downwards.

    /// The origin.
    constexpr Vec2() = default;
    /// A point from its coordinates.
    constexpr Vec2(float px, float py) : x(px), y(py) {}
    /// Component-wise sum.
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    /// Component-wise difference.
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    /// Scaled by a factor.
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    /// Divided by a factor.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    /// Pointing the other way.
    constexpr Vec2 operator-() const { return {-x, -y}; }
    /// Length of the vector.
    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
};

/// Dot product of two vectors.
[[nodiscard]] constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

/// The vector rotated by an angle in radians (clockwise on screen, as y points down).
[[nodiscard]] inline Vec2 rotate(Vec2 v, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

/// An axis-aligned pixel rectangle [x0, x1) x [y0, y1).
struct Box {
    float x0 = 0;  ///< Left edge.
    float y0 = 0;  ///< Top edge.
    float x1 = 0;  ///< Right edge (outside).
    float y1 = 0;  ///< Bottom edge (outside).

    /// The box grown by d on every side.
    [[nodiscard]] constexpr Box grown(float d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
    /// The smallest box holding both boxes.
    [[nodiscard]] constexpr Box united(const Box& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    /// The overlap of both boxes (may be empty).
    [[nodiscard]] constexpr Box intersected(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    /// Horizontal extent.
    [[nodiscard]] constexpr float width() const { return x1 - x0; }
    /// Vertical extent.
    [[nodiscard]] constexpr float height() const { return y1 - y0; }
};

/// Clamps to [lo, hi].
[[nodiscard]] constexpr float clampf(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
/// Clamps to [0, 1].
[[nodiscard]] constexpr float saturate(float v) { return clampf(v, 0.0f, 1.0f); }
/// Linear interpolation.
[[nodiscard]] constexpr float lerp(float a, float b, float t) { return a + (b - a) * t; }
/// Hermite step between two edges.
[[nodiscard]] constexpr float smoothstep(float e0, float e1, float v) {
    const float t = saturate((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

/// Small, fast and fully deterministic generator (SplitMix64), so the pack never depends on the
/// standard library's implementation of its engines or distributions.
class Rng {
public:
    /// Starts the sequence from a seed.
    explicit Rng(std::uint64_t seed) : m_state(seed) {}

    /// The next raw 64-bit value.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// A float in [0, 1).
    float uniform() { return static_cast<float>(next() >> 40) / static_cast<float>(1u << 24); }
    /// A float in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    /// An integer in [lo, hi].
    int irange(int lo, int hi) {
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    /// True with probability p.
    bool chance(float p) { return uniform() < p; }

private:
    std::uint64_t m_state;
};

/// FNV-1a hash of a name, used to give every asset its own fixed seed.
[[nodiscard]] constexpr std::uint64_t hashName(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace assetgen
