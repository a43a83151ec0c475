#pragma once

#include <functional>
#include <vector>

#include "Canvas.h"
#include "Shape.h"

namespace assetgen {

/// A colour as a function of the pixel position: flat, gradients, patterns.
using Paint = std::function<Color(Vec2)>;

namespace paints {

/// One colour everywhere.
[[nodiscard]] Paint solid(Color c);
/// A gradient along the line from p0 (colour c0) to p1 (colour c1), clamped beyond the ends.
[[nodiscard]] Paint linear(Vec2 p0, Color c0, Vec2 p1, Color c1);
/// A top-to-bottom gradient between two rows.
[[nodiscard]] Paint vertical(float y0, Color c0, float y1, Color c1);
/// A gradient of several evenly spaced stops between two rows.
[[nodiscard]] Paint verticalStops(float y0, float y1, std::vector<Color> stops);
/// A radial gradient from the centre (c0) to radius r (c1).
[[nodiscard]] Paint radial(Vec2 centre, float r, Color c0, Color c1);

}  // namespace paints

/// How a shaded part looks: its fill, outline and the relief of its rim. One light, from the
/// upper left, falls on every part, so parts drawn anywhere in the pack agree with one another.
struct Material {
    Paint fill = paints::solid(Color(1, 1, 1));
    Color outlineColor = Color(0, 0, 0, 0.85f);
    float outlineWidth = 0;  ///< Dark rim drawn outside the shape, in pixels.
    float bevel = 0;         ///< Width of the rounded rim inside the shape, in pixels.
    float relief = 1;        ///< Steepness of that rim, 0 flat to 1 round.
    float ambient = 0.5f;    ///< Light that reaches faces turned away from the lamp.
    float specular = 0.4f;   ///< Strength of the highlight on rims facing the lamp.
    float shininess = 18;    ///< Tightness of that highlight.
    float opacity = 1;
    Blend blend = Blend::Over;
};

/// Draws a shape with a material: outline, fill and lit bevel.
void paint(Canvas& canvas, const Shape& shape, const Material& material);
/// Fills a shape flat (anti-aliased) with a paint.
void fillShape(Canvas& canvas, const Shape& shape, const Paint& fill, Blend mode = Blend::Over,
               float opacity = 1);
/// Fills a shape flat with one colour.
void fillShape(Canvas& canvas, const Shape& shape, Color c, Blend mode = Blend::Over);
/// Adds light that is full inside the shape and falls off exponentially outside it.
void glow(Canvas& canvas, const Shape& shape, Color c, float radius, float strength = 1,
          bool inside = true);
/// A soft shadow of the shape, moved by an offset and blurred over the given width.
void shadow(Canvas& canvas, const Shape& shape, Vec2 off, float softness, float alpha);
/// A line of the given width along the shape's outline (centred on it).
void stroke(Canvas& canvas, const Shape& shape, Color c, float width, Blend mode = Blend::Over);

}  // namespace assetgen
