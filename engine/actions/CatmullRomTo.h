#pragma once

#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/RefPtr.h"

namespace engine {

/// A list of control points, shared between the code that builds a track and the spline
/// action that flies it.
class PointArray : public Ref {
public:
    /// An auto-released empty list with room for `capacity` points.
    static PointArray* create(std::size_t capacity = 0);
    bool init(std::size_t capacity);
    void addControlPoint(Vec2 point) { m_points.push_back(point); }
    [[nodiscard]] std::size_t count() const { return m_points.size(); }
    [[nodiscard]] Vec2 getControlPointAtIndex(std::size_t index) const;
    [[nodiscard]] const std::vector<Vec2>& getControlPoints() const { return m_points; }

private:
    std::vector<Vec2> m_points;
};

/// Moves a node along a Catmull-Rom spline (a cardinal spline of tension 0.5) through every
/// control point in order; each segment between two points takes an equal share of the time.
class CatmullRomTo : public ActionInterval {
public:
    static CatmullRomTo* create(float duration, PointArray* points);
    bool init(float duration, PointArray* points);
    void update(float t) override;
    /// The point of the spline at progress t (0..1).
    [[nodiscard]] Vec2 positionAt(float t) const;

private:
    RefPtr<PointArray> m_points;
};

}  // namespace engine
