/*
 * Builds shapes as a signed-distance function paired with a bounding box: negative inside, zero on
 * the edge, positive outside. Primitives measure from their own geometry; combinators wrap the
 * functions of other shapes and derive new bounds from theirs. Operands are captured by copy, so a
 * result outlives the shapes it was made from. Drawing code samples only around the bounds, so
 * they must enclose what should appear.
 */
#include "Shape.h"

#include <utility>

namespace assetgen::shapes {

namespace {

Box boxOf(const std::vector<Vec2>& pts) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vec2& p : pts) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

float polygonDistance(const std::vector<Vec2>& v, Vec2 p) {
    const std::size_t n = v.size();
    float d = dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        const float t = clampf(dot(w, e) / std::max(dot(e, e), 1e-12f), 0.0f, 1.0f);
        const Vec2 b = w - e * t;
        d = std::min(d, dot(b, b));
        const bool c1 = p.y >= v[i].y;
        const bool c2 = p.y < v[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        // The sign flips for each edge crossed by a sideways ray from p, so an odd count ends
        // negative whichever way the points wind. The half-open row tests keep a vertex shared by
        // two edges from counting twice.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
            s = -s;
        }
    }
    return s * std::sqrt(d);
}

}  // namespace

Shape circle(Vec2 c, float r) {
    return {[c, r](Vec2 p) { return (p - c).length() - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

Shape ellipse(Vec2 c, float rx, float ry) {
    return {[c, rx, ry](Vec2 p) {
                const Vec2 q = p - c;
                const float k0 = std::sqrt((q.x / rx) * (q.x / rx) + (q.y / ry) * (q.y / ry));
                const float k1 = std::sqrt((q.x / (rx * rx)) * (q.x / (rx * rx)) +
                                           (q.y / (ry * ry)) * (q.y / (ry * ry)));
                if (k1 < 1e-9f) {
                    return -std::min(rx, ry);
                }
                // An estimate, exact when rx equals ry: with both 5 and p 10 from the centre, k0 =
                // 2 and k1 = 0.4 give 5.
                return k0 * (k0 - 1.0f) / k1;
            },
            {c.x - rx, c.y - ry, c.x + rx, c.y + ry}};
}

Shape roundBox(Vec2 c, float hw, float hh, float r) {
    r = std::min({r, hw, hh});
    return {[c, hw, hh, r](Vec2 p) {
                const float qx = std::abs(p.x - c.x) - hw + r;
                const float qy = std::abs(p.y - c.y) - hh + r;
                const float ox = std::max(qx, 0.0f);
                const float oy = std::max(qy, 0.0f);
                // The root measures outside the inner box, the min term inside it. With hw 10, hh
                // 6 and r 2, a point 13 to the right of the centre has qx = 5 and gives 3; the
                // centre gives -4 - 2 = -6.
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
            },
            {c.x - hw, c.y - hh, c.x + hw, c.y + hh}};
}

Shape rect(float x, float y, float w, float h, float r) {
    return roundBox({x + w / 2, y + h / 2}, w / 2, h / 2, r);
}

Shape capsule(Vec2 a, Vec2 b, float r) {
    return {
        [a, b, r](Vec2 p) {
            const Vec2 pa = p - a;
            const Vec2 ba = b - a;
            const float h = clampf(dot(pa, ba) / std::max(dot(ba, ba), 1e-12f), 0.0f, 1.0f);
            return (pa - ba * h).length() - r;
        },
        Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}.grown(
            r)};
}

Shape polygon(std::vector<Vec2> points) {
    // Must be taken before the points are moved into the closure below.
    const Box b = boxOf(points);
    return {[pts = std::move(points)](Vec2 p) { return polygonDistance(pts, p); }, b};
}

Shape mirrored(const std::vector<Vec2>& rightHalf, float cx) {
    std::vector<Vec2> pts = rightHalf;
    // Walking the half backwards keeps the outline continuous, out along one side and back along
    // the other. With cx 50, (60, 10) becomes (40, 10).
    for (auto it = rightHalf.rbegin(); it != rightHalf.rend(); ++it) {
        pts.push_back({2 * cx - it->x, it->y});
    }
    return polygon(std::move(pts));
}

Shape star(Vec2 c, int n, float r0, float r1, float start) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 2 * n; ++i) {
        const float a = start + kPi * static_cast<float>(i) / static_cast<float>(n);
        const float r = (i % 2 == 0) ? r0 : r1;
        pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return polygon(std::move(pts));
}

Shape arc(Vec2 c, float r0, float r1, float a0, float a1) {
    const float mid = (r0 + r1) / 2;
    const float half = (r1 - r0) / 2;
    return {[c, mid, half, a0, a1](Vec2 p) {
                const Vec2 q = p - c;
                float a = std::atan2(q.y, q.x);
                // Bring the angle into the sector's range before measuring.
                while (a < a0) {
                    a += 2 * kPi;
                }
                const float ring = std::abs(q.length() - mid) - half;
                if (a <= a1) {
                    return ring;
                }
                const Vec2 e0 = c + Vec2(std::cos(a0), std::sin(a0)) * mid;
                const Vec2 e1 = c + Vec2(std::cos(a1), std::sin(a1)) * mid;
                // Past the sector's ends the nearest part is a round cap centred on the ring's
                // middle line; radii 10 and 14 give caps of radius 2 at 12.
                return std::min((p - e0).length(), (p - e1).length()) - half;
            },
            {c.x - r1, c.y - r1, c.x + r1, c.y + r1}};
}

Shape unite(const Shape& a, const Shape& b) {
    return {[a, b](Vec2 p) { return std::min(a(p), b(p)); }, a.bounds.united(b.bounds)};
}

Shape smoothUnite(const Shape& a, const Shape& b, float k) {
    return {[a, b, k](Vec2 p) {
                const float d1 = a(p);
                const float d2 = b(p);
                const float h = saturate(0.5f + 0.5f * (d2 - d1) / k);
                // Where both distances are equal, h is 0.5 and the result dips k / 4 below them,
                // filling the crease; once they differ by k or more it is the plain minimum.
                return lerp(d2, d1, h) - k * h * (1 - h);
            },
            a.bounds.united(b.bounds)};
}

Shape intersect(const Shape& a, const Shape& b) {
    return {[a, b](Vec2 p) { return std::max(a(p), b(p)); }, a.bounds.intersected(b.bounds)};
}

Shape subtract(const Shape& a, const Shape& b) {
    return {[a, b](Vec2 p) { return std::max(a(p), -b(p)); }, a.bounds};
}

Shape offset(const Shape& a, float r) {
    return {[a, r](Vec2 p) { return a(p) - r; }, a.bounds.grown(std::max(r, 0.0f))};
}

Shape outline(const Shape& a, float t) {
    return {[a, t](Vec2 p) { return std::abs(a(p)) - t; }, a.bounds.grown(t)};
}

Shape translate(const Shape& a, Vec2 d) {
    // Moving a shape means sampling it at the point moved back; the rotation below likewise turns
    // p by -angle.
    return {[a, d](Vec2 p) { return a(p - d); },
            {a.bounds.x0 + d.x, a.bounds.y0 + d.y, a.bounds.x1 + d.x, a.bounds.y1 + d.y}};
}

// The old bottom becomes the new top, so the y bounds trade places to keep y0 the smaller: 10 to
// 30 mirrored about 50 becomes 70 to 90.
Shape flipY(const Shape& a, float cy) {
    return {[a, cy](Vec2 p) {
                return a({p.x, 2 * cy - p.y});
            },
            {a.bounds.x0, 2 * cy - a.bounds.y1, a.bounds.x1, 2 * cy - a.bounds.y0}};
}

Shape flipX(const Shape& a, float cx) {
    return {[a, cx](Vec2 p) {
                return a({2 * cx - p.x, p.y});
            },
            {2 * cx - a.bounds.x1, a.bounds.y0, 2 * cx - a.bounds.x0, a.bounds.y1}};
}

Shape rotated(const Shape& a, Vec2 centre, float angle) {
    // The rotated bounds are the rotated corners' box.
    const Box& b = a.bounds;
    std::vector<Vec2> corners = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}};
    for (Vec2& c : corners) {
        c = centre + rotate(c - centre, angle);
    }
    return {[a, centre, angle](Vec2 p) { return a(centre + rotate(p - centre, -angle)); },
            boxOf(corners)};
}

Shape withMirror(const Shape& a, float cx) { return unite(a, flipX(a, cx)); }

}  // namespace assetgen::shapes
