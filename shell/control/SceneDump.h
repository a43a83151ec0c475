#pragma once

#include <functional>
#include <string>
#include <vector>

#include "JsonWriter.h"

namespace engine {
class Node;
}

namespace wingfire::control {

/// The class of a node as written in the code: its dynamic type, demangled, without the
/// namespaces (`Sprite`, `StartMenu`, `CGameManager`). Game classes need not override
/// Node::getClassName for this.
[[nodiscard]] std::string className(const engine::Node& node);

/// The children of a node in drawing order. A cross-fade draws the scene it leaves and then the
/// scene it enters instead of children of its own, so those two stand in for its children.
/// The nodes are owned by the scene graph.
[[nodiscard]] std::vector<engine::Node*> childrenInDrawingOrder(const engine::Node& node);

/// Calls `visit` for every node of the subtree in the order they are drawn: the children below
/// z 0 first, then the node, then the other children.
void forEachInDrawingOrder(engine::Node& root, const std::function<void(engine::Node&)>& visit);

/// Writes a node as a JSON object: class, tag, z, position, world bounding box, visibility and
/// opacity; the picture name of sprites, the text of labels, the percentage of progress bars,
/// the page of paged views, the enabled switch of menus, menu items and widgets; and, when
/// asked, its children in drawing order.
void writeNode(JsonWriter& out, const engine::Node& node, bool withChildren);

}  // namespace wingfire::control
