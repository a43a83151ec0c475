#pragma once

#include <functional>
#include <vector>

#include "Math.h"

namespace assetgen {

/// A filled 2D shape given as a signed distance in pixels (negative inside) with a box that
/// holds every inside point. Every outline, bevel and glow of the art is derived from it, which
/// is what keeps the style consistent from the smallest bullet to the map.
struct Shape {
    std::function<float(Vec2)> dist;  ///< Signed distance in pixels at a point.
    Box bounds;                       ///< Holds every point with a negative distance.

    /// Signed distance at a point.
    [[nodiscard]] float operator()(Vec2 p) const { return dist(p); }
};

namespace shapes {

/// A circle.
[[nodiscard]] Shape circle(Vec2 c, float r);
/// An axis-aligned ellipse (approximate distance, exact on the boundary).
[[nodiscard]] Shape ellipse(Vec2 c, float rx, float ry);
/// A box of half extents (hw, hh) around c with rounded corners of radius r.
[[nodiscard]] Shape roundBox(Vec2 c, float hw, float hh, float r);
/// A rounded box from its top-left corner and size.
[[nodiscard]] Shape rect(float x, float y, float w, float h, float r = 0);
/// A line segment thickened to radius r.
[[nodiscard]] Shape capsule(Vec2 a, Vec2 b, float r);
/// A closed polygon (either winding).
[[nodiscard]] Shape polygon(std::vector<Vec2> points);
/// A polygon symmetric about the vertical line x = cx, from the points of its right half listed
/// from top to bottom; the left half is their mirror image.
[[nodiscard]] Shape mirrored(const std::vector<Vec2>& rightHalf, float cx);
/// A regular star or polygon: n points alternating between radii r0 and r1 (r1 = r0 gives a
/// regular n-gon with 2n corners), starting at the given angle in radians.
[[nodiscard]] Shape star(Vec2 c, int n, float r0, float r1, float start);
/// An annular sector: the ring between radii r0 and r1 from angle a0 to a1 (radians, clockwise
/// from the +x axis as seen on screen).
[[nodiscard]] Shape arc(Vec2 c, float r0, float r1, float a0, float a1);

/// Everything inside either shape.
[[nodiscard]] Shape unite(const Shape& a, const Shape& b);
/// Union that blends the two shapes with a fillet of size k.
[[nodiscard]] Shape smoothUnite(const Shape& a, const Shape& b, float k);
/// Everything inside both shapes.
[[nodiscard]] Shape intersect(const Shape& a, const Shape& b);
/// Everything inside a but not inside b.
[[nodiscard]] Shape subtract(const Shape& a, const Shape& b);
/// The shape grown (r > 0) or shrunk (r < 0) by r pixels, with rounded corners when grown.
[[nodiscard]] Shape offset(const Shape& a, float r);
/// A band of half width t around the outline.
[[nodiscard]] Shape outline(const Shape& a, float t);
/// The shape moved by d.
[[nodiscard]] Shape translate(const Shape& a, Vec2 d);
/// The shape mirrored about the horizontal line y = cy.
[[nodiscard]] Shape flipY(const Shape& a, float cy);
/// The shape mirrored about the vertical line x = cx.
[[nodiscard]] Shape flipX(const Shape& a, float cx);
/// The shape rotated by an angle in radians about a centre.
[[nodiscard]] Shape rotated(const Shape& a, Vec2 centre, float angle);
/// The shape and its mirror image about x = cx.
[[nodiscard]] Shape withMirror(const Shape& a, float cx);

}  // namespace shapes
}  // namespace assetgen
