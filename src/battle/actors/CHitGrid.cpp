#include "battle/actors/CHitGrid.h"

#include <algorithm>
#include <cmath>

#include "battle/actors/CRoleSprite.h"
#include "engine/scene/Sprite.h"

bool CHitGrid::reachBox(const engine::Node& node, Box& box) {
    if (node.isIgnoreAnchorPointForPosition()) return false;
    const engine::Vec2 anchor = node.getAnchorPoint();
    const engine::Size& size = node.getContentSize();
    const float reachX = std::max(std::fabs(anchor.x), std::fabs(1 - anchor.x)) * size.width;
    const float reachY = std::max(std::fabs(anchor.y), std::fabs(1 - anchor.y)) * size.height;
    const float reach = reachX * std::fabs(node.getScaleX()) + reachY * std::fabs(node.getScaleY());
    const engine::Vec2& at = node.getPosition();
    box = {at.x - reach, at.x + reach, at.y - reach, at.y + reach};
    return true;
}

int CHitGrid::cellIndex(float at, int cells) {
    // Truncation is the floor for what is not negative, and the last cell starts at a whole
    // number of cells, so no floor is needed (without SSE4.1 it is a long call).
    const float cell = at / kCellSize;
    if (!(cell >= 0.0f)) return 0;  // also NaN, which only a box that is not finite gives
    return cell >= static_cast<float>(cells - 1) ? cells - 1 : static_cast<int>(cell);
}

void CHitGrid::build(const std::vector<engine::RefPtr<CRoleSprite>>& targets, engine::Size window) {
    m_count = targets.size();
    m_everywhere = 0;
    m_all = 0;
    m_columns = std::max(1, static_cast<int>(std::ceil(window.width / kCellSize)));
    m_rows = std::max(1, static_cast<int>(std::ceil(window.height / kCellSize)));
    m_columnTargets.assign(static_cast<std::size_t>(m_columns), 0);
    m_rowTargets.assign(static_cast<std::size_t>(m_rows), 0);
    if (m_count > kMaxTargets) return;
    for (std::size_t i = 0; i < m_count; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        m_all |= bit;
        const engine::Sprite* body = targets[i]->m_pSprite;
        Box reach{};
        // A target without a body is never hit; one whose reach cannot be told, or is not
        // finite, is a candidate everywhere so that the exact test decides.
        if (body == nullptr) continue;
        if (!reachBox(*body, reach) || !std::isfinite(reach.minX) || !std::isfinite(reach.maxX) ||
            !std::isfinite(reach.minY) || !std::isfinite(reach.maxY)) {
            m_everywhere |= bit;
            continue;
        }
        const int x0 = cellIndex(reach.minX, m_columns), x1 = cellIndex(reach.maxX, m_columns);
        const int y0 = cellIndex(reach.minY, m_rows), y1 = cellIndex(reach.maxY, m_rows);
        for (int x = x0; x <= x1; ++x) m_columnTargets[static_cast<std::size_t>(x)] |= bit;
        for (int y = y0; y <= y1; ++y) m_rowTargets[static_cast<std::size_t>(y)] |= bit;
    }
}

std::uint64_t CHitGrid::cellsOf(const Box& box) const {
    const float minX = box.minX, maxX = box.maxX, minY = box.minY, maxY = box.maxY;
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) ||
        !std::isfinite(maxY)) {
        return m_all;
    }
    if (m_columnTargets.empty() || m_rowTargets.empty()) return 0;
    const int x0 = cellIndex(std::min(minX, maxX), m_columns),
              x1 = cellIndex(std::max(minX, maxX), m_columns);
    const int y0 = cellIndex(std::min(minY, maxY), m_rows),
              y1 = cellIndex(std::max(minY, maxY), m_rows);
    // A target reaches a rectangle of cells, so it reaches one of the box's cells exactly when
    // it reaches one of the box's columns and one of its rows.
    std::uint64_t inColumns = 0, inRows = 0;
    for (int x = x0; x <= x1; ++x) inColumns |= m_columnTargets[static_cast<std::size_t>(x)];
    for (int y = y0; y <= y1; ++y) inRows |= m_rowTargets[static_cast<std::size_t>(y)];
    return inColumns & inRows;
}
