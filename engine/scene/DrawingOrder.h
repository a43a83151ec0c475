#pragma once

#include <vector>

#include "engine/scene/Node.h"

namespace engine {

/// Drawing order, the one rule: a node's children sorted by z order (then by the order they were
/// added), those with a negative z order drawn before the node itself and the rest after it.
/// Drawing (Node::visit, the batch node), the touch dispatcher's hit order and the control
/// channel's dump all walk the scene through these.

/// Whether `child` is drawn before (below) its parent.
[[nodiscard]] inline bool isDrawnBelowParent(const Node& child) {
    return child.getLocalZOrder() < 0;
}

/// Sorts the children of `node` into drawing order and returns how many of them are drawn
/// before the node itself.
[[nodiscard]] inline std::size_t sortForDrawing(const Node& node) {
    node.sortAllChildren();
    const std::vector<Node*>& children = node.getChildren();
    std::size_t below = 0;
    while (below < children.size() && isDrawnBelowParent(*children[below])) ++below;
    return below;
}

/// Calls `child(c)` for each child drawn below `node`, then `self()`, then `child(c)` for each
/// child drawn over it. The children are read again at every step, so a call that adds or
/// removes a child is seen by the next one.
template <class Child, class Self>
void inDrawingOrder(const Node& node, Child&& child, Self&& self) {
    node.sortAllChildren();
    const std::vector<Node*>& children = node.getChildren();
    std::size_t i = 0;
    for (; i < children.size() && isDrawnBelowParent(*children[i]); ++i) child(*children[i]);
    self();
    for (; i < children.size(); ++i) child(*children[i]);
}

/// Calls `visit(n)` for `root` and every node under it, back to front in drawing order.
template <class Visit>
void forEachInDrawingOrder(Node& root, Visit&& visit) {
    inDrawingOrder(
        root, [&](Node& child) { forEachInDrawingOrder(child, visit); }, [&] { visit(root); });
}

}  // namespace engine
