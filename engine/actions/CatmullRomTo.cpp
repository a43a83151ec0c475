/*
 * Holds a list of points and moves a node along a smooth curve through them. Each update maps the
 * progress to a segment and a position within it, then blends the four points around that segment.
 */
#include "engine/actions/CatmullRomTo.h"

#include <algorithm>

namespace engine {

PointArray* PointArray::create(std::size_t capacity) {
    return createAutoreleased<PointArray>(capacity);
}

bool PointArray::init(std::size_t capacity) {
    m_points.reserve(capacity);
    return true;
}

Vec2 PointArray::getControlPointAtIndex(std::size_t index) const {
    if (m_points.empty()) return {};
    return m_points[std::min(index, m_points.size() - 1)];
}

CatmullRomTo* CatmullRomTo::create(float duration, PointArray* points) {
    return createAutoreleased<CatmullRomTo>(duration, points);
}

bool CatmullRomTo::init(float duration, PointArray* points) {
    if (!points || points->count() == 0) return false;
    m_points = points;
    return initWithDuration(duration);
}

namespace {
// The weights are 0, 1, 0, 0 at t = 0 and 0, 0, 1, 0 at t = 1, so the curve runs from p1 to p2
// while p0 and p3 only shape the bend.
Vec2 cardinalSplineAt(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float tension, float t) {
    float t2 = t * t;
    float t3 = t2 * t;
    float s = (1 - tension) / 2;
    float b1 = s * ((-t3 + (2 * t2)) - t);
    float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    float b4 = s * (t3 - t2);
    return {p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4,
            p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4};
}
}  // namespace

// With 5 points there are 4 segments: t = 0.6 scales to 2.4, which is local 0.4 in the segment
// from point 2 to point 3.
Vec2 CatmullRomTo::positionAt(float t) const {
    const std::size_t count = m_points->count();
    if (count == 1) return m_points->getControlPointAtIndex(0);
    const float segments = static_cast<float>(count - 1);
    std::size_t p;
    float local;
    if (t >= 1.0f) {
        p = count - 1;
        local = 1.0f;
    } else {
        float scaled = std::max(0.0f, t) * segments;
        p = static_cast<std::size_t>(scaled);
        local = scaled - static_cast<float>(p);
    }
    auto at = [&](long i) {
        // The first and last segments lack an outer neighbour, so the end point is used twice.
        long clamped = std::clamp(i, 0L, static_cast<long>(count) - 1);
        return m_points->getControlPointAtIndex(static_cast<std::size_t>(clamped));
    };
    long i = static_cast<long>(p);
    if (t >= 1.0f) return at(i);
    return cardinalSplineAt(at(i - 1), at(i), at(i + 1), at(i + 2), 0.5f, local);
}

void CatmullRomTo::update(float t) {
    if (m_target) m_target->setPosition(positionAt(t));
}

}  // namespace engine
