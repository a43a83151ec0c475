#pragma once

#include <cstdint>

#include "Math.h"

namespace assetgen {

/// A straight (not premultiplied) colour with channels in [0, 1]; values above 1 are allowed
/// while composing glows and are clamped when the image is written.
struct Color {
    float r = 0;  ///< Red.
    float g = 0;  ///< Green.
    float b = 0;  ///< Blue.
    float a = 1;  ///< Opacity.

    /// Opaque black.
    constexpr Color() = default;
    /// A colour from its channels.
    constexpr Color(float pr, float pg, float pb, float pa = 1.0f) : r(pr), g(pg), b(pb), a(pa) {}

    /// The colour with another alpha.
    [[nodiscard]] constexpr Color withAlpha(float na) const { return {r, g, b, na}; }
    /// The colour with its RGB scaled (alpha kept).
    [[nodiscard]] constexpr Color scaled(float s) const { return {r * s, g * s, b * s, a}; }
};

/// A colour from 0xRRGGBB.
[[nodiscard]] constexpr Color hex(std::uint32_t rgb, float a = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
            a};
}

/// Component-wise interpolation of two colours.
[[nodiscard]] constexpr Color mix(const Color& a, const Color& b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

/// A colour from hue (turns, any value), saturation and value.
[[nodiscard]] inline Color hsv(float h, float s, float v, float a = 1.0f) {
    h = h - std::floor(h);
    const float k = h * 6.0f;
    const int i = static_cast<int>(k) % 6;
    const float f = k - std::floor(k);
    const float p = v * (1 - s);
    const float q = v * (1 - s * f);
    const float t = v * (1 - s * (1 - f));
    switch (i) {
        case 0:
            return {v, t, p, a};
        case 1:
            return {q, v, p, a};
        case 2:
            return {p, v, t, a};
        case 3:
            return {p, q, v, a};
        case 4:
            return {t, p, v, a};
        default:
            return {v, p, q, a};
    }
}

/// The colour lightened towards white by t.
[[nodiscard]] constexpr Color lighter(const Color& c, float t) {
    return mix(c, Color(1, 1, 1, c.a), t);
}
/// The colour darkened towards black by t.
[[nodiscard]] constexpr Color darker(const Color& c, float t) {
    return mix(c, Color(0, 0, 0, c.a), t);
}

}  // namespace assetgen
