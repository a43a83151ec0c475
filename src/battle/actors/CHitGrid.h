#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/Types.h"

namespace engine {
class Node;
}
class CRoleSprite;

/// The broad phase of the player's bullets against the enemies: a uniform grid over the window
/// that records which of the bullet layer's targets can reach into each cell, kept as the
/// targets of each column and of each row (a target's cells form a rectangle). A bullet then
/// tests only the targets of the cells its box covers, in the order of the target list, so it
/// finds the same hits in the same order as testing every target, at a cost that no longer
/// grows with the number of enemies.
class CHitGrid {
public:
    /// Cell side in design units: about a small enemy, so that a bullet covers one or two cells.
    static constexpr float kCellSize = 64.0f;
    /// The most targets the grid tells apart; with more, every target is a candidate.
    static constexpr std::size_t kMaxTargets = 64;

    /// An axis-aligned box by its edges.
    struct Box {
        float minX, maxX, minY, maxY;
    };

    /// The box that holds the node's bounding box whatever its rotation and scale: every
    /// corner lies within the node's reach of the point its anchor is placed on. False when
    /// no such box can be told from position and size (a node that ignores its anchor).
    [[nodiscard]] static bool reachBox(const engine::Node& node, Box& box);

    /// Enters every target's body into the cells its reach box covers, over a window of the
    /// given size; positions outside the window count in its edge cells.
    void build(const std::vector<engine::RefPtr<CRoleSprite>>& targets, engine::Size window);

    /// Calls `visit(i)`, in increasing i, for each index i of the target list given to build()
    /// whose body may overlap `box`: every target whose reach box overlaps it, and maybe a few
    /// more that share its cells.
    template <class Visit>
    void forEachCandidate(const engine::Rect& box, Visit&& visit) const {
        forEachCandidate(Box{box.getMinX(), box.getMaxX(), box.getMinY(), box.getMaxY()}, visit);
    }
    /// As above, for a box given by its edges (a bullet's reach box, which holds its bounding
    /// box, gives every candidate of the bounding box and is cheaper to find).
    template <class Visit>
    void forEachCandidate(const Box& box, Visit&& visit) const {
        if (m_count > kMaxTargets || s_everyTarget) {
            for (std::size_t i = 0; i < m_count; ++i) visit(i);
            return;
        }
        std::uint64_t candidates = m_everywhere | cellsOf(box);
        while (candidates != 0) {
            visit(static_cast<std::size_t>(std::countr_zero(candidates)));
            candidates &= candidates - 1;
        }
    }

    /// For tests: makes every target a candidate of every box, as testing without the grid, so
    /// that a battle can be played both ways and compared.
    static void setEveryTargetACandidate(bool on) { s_everyTarget = on; }

private:
    static inline bool s_everyTarget = false;

    // The targets entered in the cells that `box` covers (all of them for a box that is not
    // finite, which the exact test would find overlapping everything).
    [[nodiscard]] std::uint64_t cellsOf(const Box& box) const;
    // The column or row of a coordinate, clamped to the grid.
    [[nodiscard]] static int cellIndex(float at, int cells);

    // The targets that reach into each column and each row of cells.
    std::vector<std::uint64_t> m_columnTargets;
    std::vector<std::uint64_t> m_rowTargets;
    int m_columns = 0;
    int m_rows = 0;
    std::size_t m_count = 0;
    // Targets whose reach cannot be told, candidates for every box.
    std::uint64_t m_everywhere = 0;
    std::uint64_t m_all = 0;
};
