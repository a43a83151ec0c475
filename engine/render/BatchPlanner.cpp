#include "engine/render/BatchPlanner.h"

#include <algorithm>

namespace engine {

BatchPlanner::Bounds BatchPlanner::boundsOf(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    return {std::min({a.x, b.x, c.x, d.x}), std::min({a.y, b.y, c.y, d.y}),
            std::max({a.x, b.x, c.x, d.x}), std::max({a.y, b.y, c.y, d.y})};
}

std::size_t BatchPlanner::placeLookingBack(const Texture* texture, const Bounds& bounds,
                                           float margin) {
    const std::size_t count = m_calls.size();
    const std::size_t reach = std::min(count, kLookback);
    for (std::size_t back = 1; back <= reach; ++back) {
        Call& call = m_calls[count - back];
        if (call.texture == texture) {
            call.bounds.minX = std::min(call.bounds.minX, bounds.minX);
            call.bounds.minY = std::min(call.bounds.minY, bounds.minY);
            call.bounds.maxX = std::max(call.bounds.maxX, bounds.maxX);
            call.bounds.maxY = std::max(call.bounds.maxY, bounds.maxY);
            return count - back;
        }
        // A call in between that the quad may touch keeps it after that call: the quad could
        // be meant to cover it, or to be covered by it.
        const bool apart =
            bounds.maxX + margin < call.bounds.minX || call.bounds.maxX + margin < bounds.minX ||
            bounds.maxY + margin < call.bounds.minY || call.bounds.maxY + margin < bounds.minY;
        if (!apart) break;
    }
    m_calls.push_back({texture, bounds});
    return count;
}

}  // namespace engine
