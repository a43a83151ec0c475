/*
 * Turns signed distances, negative inside a shape and positive outside, into pixel coverage and
 * blends colour onto a canvas with it. One clipped pixel loop samples at pixel centres, over the
 * shape's bounds plus a margin for the effect's reach. Paints are closures asked for a colour per
 * covered pixel; materials add light from one fixed lamp. Later calls land on top, so a shadow
 * must be drawn before the part that casts it.
 */
#include "Paint.h"

#include <utility>

namespace assetgen {

namespace paints {

Paint solid(Color c) {
    return [c](Vec2) { return c; };
}

Paint linear(Vec2 p0, Color c0, Vec2 p1, Color c1) {
    const Vec2 d = p1 - p0;
    const float len2 = std::max(dot(d, d), 1e-9f);
    return [=](Vec2 p) { return mix(c0, c1, saturate(dot(p - p0, d) / len2)); };
}

Paint vertical(float y0, Color c0, float y1, Color c1) { return linear({0, y0}, c0, {0, y1}, c1); }

// Needs at least two stops and y0 different from y1; neither is checked.
Paint verticalStops(float y0, float y1, std::vector<Color> stops) {
    return [=, s = std::move(stops)](Vec2 p) {
        const float t = saturate((p.y - y0) / (y1 - y0)) * static_cast<float>(s.size() - 1);
        // The cap keeps s[i + 1] in range on the last row, where the fraction reaches 1. With
        // three stops, three quarters of the way down gives t = 1.5, an even mix of the second and
        // third.
        const std::size_t i = std::min(static_cast<std::size_t>(t), s.size() - 2);
        return mix(s[i], s[i + 1], t - static_cast<float>(i));
    };
}

Paint radial(Vec2 centre, float r, Color c0, Color c1) {
    return [=](Vec2 p) { return mix(c0, c1, saturate((p - centre).length() / r)); };
}

}  // namespace paints

namespace {

struct Light {
    float x, y, z;
};

Light normalized(float x, float y, float z) {
    const float l = std::sqrt(x * x + y * y + z * z);
    return {x / l, y / l, z / l};
}

// Upper left, towards the viewer; y points down the image.
const Light kLight = normalized(-0.5f, -0.85f, 0.95f);
// Halfway between the lamp and a viewer at (0, 0, 1): a surface facing this way shines most. It
// reads kLight, so it must stay defined after it.
const Light kHalf = normalized(kLight.x, kLight.y, kLight.z + 1.0f);

template <typename Fn>
void forPixels(const Canvas& canvas, const Box& box, Fn&& fn) {
    const Box b = box.intersected(canvas.bounds());
    const int x0 = static_cast<int>(std::floor(b.x0));
    const int y0 = static_cast<int>(std::floor(b.y0));
    const int x1 = static_cast<int>(std::ceil(b.x1));
    const int y1 = static_cast<int>(std::ceil(b.y1));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            fn(x, y, Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
        }
    }
}

}  // namespace

void paint(Canvas& canvas, const Shape& shape, const Material& m) {
    // The highlight of a face turned straight to the viewer. Subtracting it below leaves flat
    // interiors without highlight, and dividing by 1 - specBase keeps the peak at m.specular.
    const float specBase = std::pow(kHalf.z, m.shininess);
    const float maxTilt = 1.2f * m.relief;
    forPixels(canvas, shape.bounds.grown(m.outlineWidth + 2), [&](int x, int y, Vec2 p) {
        const float d = shape(p);
        if (d > m.outlineWidth + 1) {
            return;
        }
        if (m.outlineWidth > 0) {
            // Width 2 and d = 2.2 give 0.3. Coverage stays 1 inside the shape, so the fill's soft
            // edge blends over outline colour and not over the background.
            const float cov = saturate(0.5f - (d - m.outlineWidth));
            canvas.blend(x, y, m.outlineColor.withAlpha(m.outlineColor.a * m.opacity), cov,
                         m.blend);
        }
        const float cov = saturate(0.5f - d);
        if (cov <= 0) {
            return;
        }
        Color c = m.fill(p);
        float nx = 0;
        float ny = 0;
        float nz = 1;
        if (m.bevel > 0 && -d < m.bevel) {
            const float e = 0.75f;
            float gx = shape({p.x + e, p.y}) - shape({p.x - e, p.y});
            float gy = shape({p.x, p.y + e}) - shape({p.x, p.y - e});
            const float gl = std::sqrt(gx * gx + gy * gy);
            if (gl > 1e-6f) {
                gx /= gl;
                gy /= gl;
                const float t = saturate(-d / m.bevel);
                // Steepest at the edge and flat where the bevel ends: with bevel 4 and relief 1, d
                // = -2 gives t = 0.5 and a tilt of 0.3 radians.
                const float tilt = (1 - t) * (1 - t) * maxTilt;
                nx = gx * std::sin(tilt);
                ny = gy * std::sin(tilt);
                nz = std::cos(tilt);
            }
        }
        // Dividing by kLight.z makes a flat face exactly 1, so it keeps the paint's own colour;
        // rims facing the lamp exceed 1 and brighten.
        const float diff = std::max(0.0f, nx * kLight.x + ny * kLight.y + nz * kLight.z) / kLight.z;
        const float shade = m.ambient + (1 - m.ambient) * diff;
        const float nh = std::max(0.0f, nx * kHalf.x + ny * kHalf.y + nz * kHalf.z);
        const float spec =
            m.specular * std::max(0.0f, std::pow(nh, m.shininess) - specBase) / (1 - specBase);
        const Color lit(c.r * shade + spec, c.g * shade + spec, c.b * shade + spec,
                        c.a * m.opacity);
        canvas.blend(x, y, lit, cov, m.blend);
    });
}

void fillShape(Canvas& canvas, const Shape& shape, const Paint& fill, Blend mode, float opacity) {
    forPixels(canvas, shape.bounds.grown(2), [&](int x, int y, Vec2 p) {
        const float cov = saturate(0.5f - shape(p));
        if (cov > 0) {
            const Color c = fill(p);
            canvas.blend(x, y, c.withAlpha(c.a * opacity), cov, mode);
        }
    });
}

void fillShape(Canvas& canvas, const Shape& shape, Color c, Blend mode) {
    fillShape(canvas, shape, paints::solid(c), mode, 1);
}

void glow(Canvas& canvas, const Shape& shape, Color c, float radius, float strength, bool inside) {
    // A halo cut off by the picture's edge shows in the game as a faint box around the sprite, so
    // light over transparent pixels fades out towards the edge. Pixels already opaque (a
    // full-screen picture) keep all of it: there the picture's edge is the screen's edge.
    const float fadeWidth = radius * 2.5f;
    const float w = static_cast<float>(canvas.width());
    const float h = static_cast<float>(canvas.height());
    forPixels(canvas, shape.bounds.grown(radius * 5), [&](int x, int y, Vec2 p) {
        const float d = shape(p);
        if (d < 0 && !inside) {
            return;
        }
        const float edge = std::min(std::min(p.x, w - p.x), std::min(p.y, h - p.y));
        const float window = smoothstep(0.0f, fadeWidth, edge);
        const float under = canvas.at(x, y).a;
        // Over opaque pixels the bracket is 1 whatever the window; over fully transparent ones it
        // is the window alone. One radius outside the shape the exponential has dropped to about
        // 0.37.
        const float k =
            strength * std::exp(-std::max(d, 0.0f) / radius) * (window + (1 - window) * under);
        if (k > 0.002f) {
            canvas.blend(x, y, c, k, Blend::Add);
        }
    });
}

void shadow(Canvas& canvas, const Shape& shape, Vec2 off, float softness, float alpha) {
    const Shape moved = shapes::translate(shape, off);
    forPixels(canvas, moved.bounds.grown(softness + 2), [&](int x, int y, Vec2 p) {
        const float d = moved(p);
        // Half covered on the moved edge, full at softness inside it and zero at softness outside,
        // so softness must be above zero.
        const float cov = 1 - smoothstep(-softness, softness, d);
        if (cov > 0) {
            canvas.blend(x, y, Color(0, 0, 0, alpha), cov);
        }
    });
}

void stroke(Canvas& canvas, const Shape& shape, Color c, float width, Blend mode) {
    fillShape(canvas, shapes::outline(shape, width / 2), paints::solid(c), mode, 1);
}

}  // namespace assetgen
