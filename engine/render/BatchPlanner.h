#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

class Texture;

/// Sorts a frame's quads into draw calls. A quad joins the draw call of the quad before it when
/// both have one texture. Otherwise it may join an earlier draw call of its texture, provided
/// its bounds overlap nothing that was submitted after that call: drawing it earlier then
/// changes no pixel, because it shares no pixel with anything it moves ahead of. So a frame
/// like "body A, flash B, body A, flash B" of planes that do not touch costs two calls, not
/// four. The search looks back a bounded number of calls, so a frame stays linear in its quads.
class BatchPlanner {
public:
    /// How many draw calls a quad looks back over.
    static constexpr std::size_t kLookback = 16;

    /// Axis-aligned bounds of a quad, in whatever units the caller draws in.
    struct Bounds {
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
    };

    /// The bounds of the four corners.
    [[nodiscard]] static Bounds boundsOf(Vec2 a, Vec2 b, Vec2 c, Vec2 d);

    /// Starts a new frame with no draw calls.
    void clear() { m_calls.clear(); }
    /// Places a quad of `texture` (null: untextured) with `bounds` and returns the index of its
    /// draw call, counted from 0 in drawing order; an index equal to the count before the call
    /// opens a new draw call at the end. `margin` widens the overlap test (units of `bounds`) so
    /// that quads that only touch, and may share an edge's pixels, keep their order.
    std::size_t place(const Texture* texture, const Bounds& bounds, float margin = 1.0f) {
        // Most quads follow one of their own texture: inline, as every sprite of a frame asks.
        if (!m_calls.empty() && m_calls.back().texture == texture) {
            Bounds& call = m_calls.back().bounds;
            call.minX = bounds.minX < call.minX ? bounds.minX : call.minX;
            call.minY = bounds.minY < call.minY ? bounds.minY : call.minY;
            call.maxX = bounds.maxX > call.maxX ? bounds.maxX : call.maxX;
            call.maxY = bounds.maxY > call.maxY ? bounds.maxY : call.maxY;
            return m_calls.size() - 1;
        }
        return placeLookingBack(texture, bounds, margin);
    }
    /// Draw calls placed so far this frame.
    [[nodiscard]] std::size_t size() const { return m_calls.size(); }

private:
    std::size_t placeLookingBack(const Texture* texture, const Bounds& bounds, float margin);

    struct Call {
        const Texture* texture;
        Bounds bounds;
    };
    std::vector<Call> m_calls;
};

}  // namespace engine
