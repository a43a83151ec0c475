/*
 * Paints a top-down aircraft from a description that holds only its right half, measured from the
 * nose backwards. Design points pass through the Mapper to become canvas positions, helpers mirror
 * them into whole shapes, and each shape is then painted with a material. The parts go onto one
 * canvas from back to front, from the flames through wings, pods and body to the canopy and
 * lights, so moving a step changes what covers what.
 */
#include "Aircraft.h"

#include "Paint.h"

namespace assetgen {

namespace {

using namespace shapes;

// Turns design coordinates into canvas pixels. With h 100 and top 2, a point 20 behind the nose
// lands at y 22, or at 100 - 22 = 78 when the nose points down. Only y is flipped, so positive x
// stays on the canvas's right either way.
struct Mapper {
    float cx;
    float top;
    float h;
    bool down;
    [[nodiscard]] Vec2 operator()(float x, float y) const {
        return {cx + x, down ? h - (top + y) : top + y};
    }
    // Sign for offsets added to a point that is already mapped: a negative y offset multiplied by
    // it leads towards the nose in both orientations.
    [[nodiscard]] float dir() const { return down ? -1.0f : 1.0f; }
};

Shape mirroredPart(const Mapper& m, const std::vector<Vec2>& pts) {
    std::vector<Vec2> mapped;
    for (const Vec2& p : pts) {
        mapped.push_back(m(p.x, p.y));
    }
    Shape right = polygon(mapped);
    return withMirror(right, m.cx);
}

// Here the half outline is mirrored as a list of points, unlike in mirroredPart, which mirrors a
// finished shape.
Shape fuselageShape(const Mapper& m, const std::vector<Vec2>& profile) {
    std::vector<Vec2> half;
    for (const Vec2& p : profile) {
        half.push_back(m(p.x, p.y));
    }
    return offset(mirrored(half, m.cx), 1.0f);
}

// The shared look of the painted parts; only fill, bevel and outline colour vary. A number changed
// here alters every part except the canopy, which sets up its own material.
Material metal(Paint fill, float bevel, const Color& outline) {
    Material mat;
    mat.fill = std::move(fill);
    mat.bevel = bevel;
    mat.relief = 0.9f;
    mat.outlineWidth = 1.4f;
    mat.outlineColor = outline;
    mat.ambient = 0.42f;
    mat.specular = 0.55f;
    mat.shininess = 14;
    return mat;
}

}  // namespace

Canvas drawAircraft(const AircraftDesign& d) {
    Canvas c(d.width, d.height);
    const AircraftColors& col = d.colors;
    const Mapper m{static_cast<float>(d.width) / 2, d.top, static_cast<float>(d.height),
                   d.pointsDown};
    // Takes the last profile point as the tail, so the fuselage must be listed from nose to tail.
    // The nose cone and the cross panel lines are placed as fractions of this length.
    const float length = d.fuselage.empty() ? 0 : d.fuselage.back().y;

    // Exhaust flames first: they sit behind everything.
    for (const Vec2& n : d.nozzles) {
        for (const float side : {1.0f, -1.0f}) {
            // A nozzle on the centre line is its own mirror image; drawing it twice would add its
            // light twice.
            if (side < 0 && n.x == 0) {
                continue;
            }
            const Vec2 base = m(n.x * side, n.y);
            const Vec2 tip = m(n.x * side, n.y + d.flameLength);
            const Shape flame = capsule(base, tip, d.nozzleRadius * 0.7f);
            glow(c, flame, col.flame, d.nozzleRadius * 0.9f, 0.9f);
            // The bright core is shorter and thinner than the flame round it: with the default
            // radius 4 and length 14 it is 6.3 long with radius 1.8, inside a flame 14 long with
            // radius 2.8.
            fillShape(
                c,
                capsule(base, m(n.x * side, n.y + d.flameLength * 0.45f), d.nozzleRadius * 0.45f),
                Color(1, 1, 0.9f, 0.9f), Blend::Add);
        }
    }

    const Shape body = fuselageShape(m, d.fuselage);
    const Box wb = d.wing.empty() ? Box{} : mirroredPart(m, d.wing).bounds;

    // Wings carry the accent bands in their paint, so the bevel runs only along the real edges.
    auto wingPaint = [&](float spanExtent) {
        // The span and the mapper are copied into the paint, but the design and its colours are
        // held by reference, so the paint must not outlive the call. The distance runs from 0 at
        // the centre line to 1 at the wing tip. The lower bound of 1 prevents a division by zero
        // for the tail, which passes a span of 0.
        return Paint([=, &col, &d](Vec2 p) {
            const float ax = std::abs(p.x - m.cx) / std::max(spanExtent, 1.0f);
            Color base =
                mix(darker(col.wing, 0.25f), lighter(col.wing, 0.08f), saturate(ax * 1.3f));
            for (int s = 0; s < d.stripes; ++s) {
                // Bands start near the tip and step inwards at 0.78, 0.58, 0.38 and so on. On a
                // half span of 50 pixels the first one covers about 36 to 42 pixels from the
                // centre.
                const float centre = 0.78f - 0.2f * static_cast<float>(s);
                if (std::abs(ax - centre) < 0.055f) {
                    base = col.accent;
                }
            }
            return base;
        });
    };
    if (!d.wing.empty()) {
        const Shape wing = mirroredPart(m, d.wing);
        shadow(c, wing, {1.5f, 2.5f}, 2.0f, 0.25f);
        paint(c, wing, metal(wingPaint((wb.x1 - wb.x0) / 2), 4.0f, col.outline));
        // Panel lines parallel to the leading edge.
        for (int i = 1; i <= 2; ++i) {
            // The lines lie one third and two thirds of the way from the leading to the trailing
            // edge. This relies on the outline's order: root front, tip front, then back round to
            // the tip rear and the root rear. It needs at least two points.
            const float f = static_cast<float>(i) / 3.0f;
            const Vec2 a = d.wing[0] + (d.wing[d.wing.size() - 1] - d.wing[0]) * f;
            const Vec2 b = d.wing[1] + (d.wing[d.wing.size() - 2] - d.wing[1]) * f;
            const Shape line = intersect(withMirror(capsule(m(a.x, a.y), m(b.x, b.y), 0.45f), m.cx),
                                         offset(wing, -2.0f));
            fillShape(c, line, Color(0, 0, 0, 0.28f));
        }
    }
    if (!d.tail.empty()) {
        paint(c, mirroredPart(m, d.tail), metal(wingPaint(0), 3.0f, col.outline));
    }
    if (!d.canard.empty()) {
        paint(c, mirroredPart(m, d.canard), metal(paints::solid(col.wing), 2.5f, col.outline));
    }
    for (const AircraftPod& p : d.pods) {
        const Shape pod = withMirror(capsule(m(p.x, p.y0), m(p.x, p.y1), p.radius), m.cx);
        // Gun barrels stop here, without the shadow, intake and nozzle ring that nacelles get.
        if (p.gun) {
            paint(c, pod, metal(paints::solid(Color(0.16f, 0.17f, 0.2f)), p.radius, col.outline));
            continue;
        }
        shadow(c, pod, {1.5f, 2.5f}, 2.0f, 0.25f);
        paint(c, pod, metal(paints::solid(col.engine), p.radius * 1.1f, col.outline));
        // Intake at the front and a dark nozzle ring at the back.
        fillShape(c, withMirror(circle(m(p.x, p.y0 + p.radius * 0.6f), p.radius * 0.45f), m.cx),
                  Color(0.05f, 0.05f, 0.07f, 0.8f));
        fillShape(c, withMirror(roundBox(m(p.x, p.y1 - 0.5f), p.radius * 0.8f, 1.6f, 1.0f), m.cx),
                  Color(0.1f, 0.08f, 0.08f, 0.85f));
    }

    shadow(c, body, {1.5f, 3.0f}, 2.5f, 0.3f);
    // Profile x values are half widths already, so the largest is half the body's width.
    const float bodyHalf = [&] {
        float w = 0;
        for (const Vec2& p : d.fuselage) {
            w = std::max(w, p.x);
        }
        return w;
    }();
    Paint bodyPaint = [=, &col, &d](Vec2 p) {
        const float ax = std::abs(p.x - m.cx);
        Color base = col.body;
        if (d.spine && ax < std::max(1.2f, bodyHalf * 0.16f)) {
            base = col.accent;
        }
        // Nose cone in the accent colour's darker tone.
        const float along = (d.pointsDown ? (m.h - p.y - m.top) : (p.y - m.top));
        // `along` undoes the Mapper: for a nose-down craft with h 100 and top 2, canvas y 78 gives
        // 20 again. Being tested last, the nose colour wins over the spine stripe.
        if (along < length * 0.08f) {
            base = darker(col.accent, 0.2f);
        }
        return base;
    };
    paint(c, body, metal(bodyPaint, bodyHalf * 1.05f, col.outline));

    if (!d.fin.empty()) {
        paint(c, mirroredPart(m, d.fin),
              metal(paints::solid(lighter(col.wing, 0.1f)), 1.5f, col.outline));
    }

    // Cross panel lines on the fuselage.
    for (const float f : {0.45f, 0.62f, 0.8f}) {
        const float y = length * f;
        // Each line is drawn across the widest body width and then cut to the inset outline, so it
        // follows the taper without touching the rim.
        const Shape line =
            intersect(capsule(m(-bodyHalf, y), m(bodyHalf, y), 0.45f), offset(body, -1.5f));
        fillShape(c, line, Color(0, 0, 0, 0.3f));
    }

    // Cockpit glass with a highlight.
    const Vec2 cp = m(0, d.cockpitY);
    const Shape canopy = ellipse(cp, d.cockpitRx, d.cockpitRy);
    Material glass;
    glass.fill =
        paints::radial(cp + Vec2(-d.cockpitRx * 0.4f, -d.cockpitRy * 0.5f * m.dir()),
                       d.cockpitRy * 1.6f, lighter(col.canopy, 0.55f), darker(col.canopy, 0.55f));
    glass.bevel = d.cockpitRx;
    glass.relief = 0.8f;
    glass.outlineWidth = 1.2f;
    glass.outlineColor = col.outline;
    glass.specular = 0.9f;
    glass.shininess = 30;
    paint(c, canopy, glass);
    fillShape(c,
              ellipse(cp + Vec2(-d.cockpitRx * 0.35f, -d.cockpitRy * 0.35f * m.dir()),
                      d.cockpitRx * 0.28f, d.cockpitRy * 0.35f),
              Color(1, 1, 1, 0.75f));

    // Glowing trim along the wing's leading edge marks the advanced craft.
    if (col.trim.a > 0 && d.wing.size() >= 2) {
        const Shape edge = withMirror(
            capsule(m(d.wing[0].x, d.wing[0].y), m(d.wing[1].x, d.wing[1].y), 0.8f), m.cx);
        glow(c, edge, col.trim, 1.6f, 0.9f);
        fillShape(c, edge, lighter(col.trim, 0.6f));
    }

    // Navigation or warning lights at the wing tips.
    if (d.wing.size() >= 2) {
        const Vec2 tip = d.wing[1];
        const Color left = d.enemyMarks ? Color(1, 0.2f, 0.15f) : Color(1, 0.25f, 0.2f);
        const Color right = d.enemyMarks ? Color(1, 0.2f, 0.15f) : Color(0.3f, 1, 0.4f);
        // Left and right mean sides of the canvas. The lights sit 1.5 pixels inside the second
        // wing point and 2 behind it.
        const Shape l = circle(m(-tip.x + 1.5f, tip.y + 2.0f), 1.4f);
        const Shape r = circle(m(tip.x - 1.5f, tip.y + 2.0f), 1.4f);
        glow(c, l, left, 1.6f, 0.8f);
        glow(c, r, right, 1.6f, 0.8f);
    }
    return c;
}

}  // namespace assetgen
