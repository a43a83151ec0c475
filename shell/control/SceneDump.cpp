/*
 * Describes the scene graph for the control channel, as JSON or as a walk over its nodes.
 * writeNode() writes one node and, when asked, recurses through childrenInDrawingOrder();
 * forEachInDrawingOrder() hands each node to a callback instead. Both treat a cross-fade
 * specially, taking its two scenes in place of its child list.
 */
#include "SceneDump.h"

#include <memory>

#include "engine/scene/DrawingOrder.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Widget.h"

namespace wingfire::control {

// Both the "class" member and the class search use this string, so a name copied from a dump can
// be searched for as it is.
std::string className(const engine::Node& node) { return node.getClassName(); }

std::vector<engine::Node*> childrenInDrawingOrder(const engine::Node& node) {
    if (const auto* fade = dynamic_cast<const engine::TransitionCrossFade*>(&node)) {
        std::vector<engine::Node*> scenes;
        // Either scene may be null and is then left out, so callers can dereference each entry.
        if (fade->getOutScene()) scenes.push_back(fade->getOutScene());
        if (fade->getInScene()) scenes.push_back(fade->getInScene());
        return scenes;
    }
    // Sorting has to come before the list is read, or the children could come out in an outdated
    // order.
    node.sortAllChildren();
    return node.getChildren();
}

void forEachInDrawingOrder(engine::Node& root, const std::function<void(engine::Node&)>& visit) {
    // A cross-fade draws the scene it leaves, then the one it enters, over itself.
    if (const auto* fade = dynamic_cast<const engine::TransitionCrossFade*>(&root)) {
        visit(root);
        for (engine::Node* scene : childrenInDrawingOrder(*fade))
            forEachInDrawingOrder(*scene, visit);
        return;
    }
    // The node itself is visited between its children: with children at z -1 and 2, the order is
    // the subtree at -1, the node, then the subtree at 2. A dump differs, as it nests both under
    // the node.
    engine::inDrawingOrder(
        root, [&](engine::Node& child) { forEachInDrawingOrder(child, visit); },
        [&] { visit(root); });
}

void writeNode(JsonWriter& out, const engine::Node& node, bool withChildren) {
    out.beginObject();
    out.key("class").value(className(node));
    out.key("tag").value(node.getTag());
    out.key("z").value(node.getLocalZOrder());
    const engine::Vec2& position = node.getPosition();
    out.key("pos").beginArray().value(position.x).value(position.y).endArray();
    const engine::Rect box = node.getWorldBoundingBox();
    out.key("box").beginArray();
    out.value(box.origin.x).value(box.origin.y).value(box.size.width).value(box.size.height);
    out.endArray();
    out.key("visible").value(node.isVisible());
    out.key("opacity").value(static_cast<int>(node.getOpacity()));

    // The casts also match derived classes, so a game's own sprite class gets a "frame" as well,
    // under its own class name.
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(&node)) {
        // A frame shown by an animation comes as an object, not by name; the frame cache
        // knows its name. A frame made from a picture file and set as an object (a button's
        // look) names that file.
        std::string frame = sprite->getPictureName();
        if (frame.empty()) {
            frame =
                engine::SpriteFrameCache::getInstance().getNameOfFrame(sprite->getSpriteFrame());
        }
        // Last resort for the name; a sprite with no frame object skips it, and "frame" is then
        // written as an empty string.
        if (frame.empty() && sprite->getSpriteFrame() != nullptr)
            frame = sprite->getSpriteFrame()->getImageFile();
        out.key("frame").value(frame);
    }
    if (const auto* label = dynamic_cast<const engine::LabelTTF*>(&node)) {
        out.key("text").value(label->getString());
    }
    if (const auto* label = dynamic_cast<const engine::LabelAtlas*>(&node)) {
        out.key("text").value(label->getString());
    }
    if (const auto* bar = dynamic_cast<const engine::ProgressTimer*>(&node)) {
        out.key("percent").value(bar->getPercentage());
    }
    if (const auto* pages = dynamic_cast<const engine::PageView*>(&node)) {
        out.key("page").value(pages->getCurrentPageIndex());
    }
    // The chain writes "enabled" at most once, since a repeated key in one object would be
    // ambiguous to readers.
    if (const auto* menu = dynamic_cast<const engine::Menu*>(&node)) {
        out.key("enabled").value(menu->isEnabled());
    } else if (const auto* item = dynamic_cast<const engine::MenuItem*>(&node)) {
        out.key("enabled").value(item->isEnabled());
    } else if (const auto* widget = dynamic_cast<const engine::Widget*>(&node)) {
        out.key("enabled").value(widget->isEnabled());
    }

    // A leaf gets an empty array, while a node written without children has no "children" member
    // at all, so the two can be told apart.
    if (withChildren) {
        out.key("children").beginArray();
        for (const engine::Node* child : childrenInDrawingOrder(node)) writeNode(out, *child, true);
        out.endArray();
    }
    out.endObject();
}

}  // namespace wingfire::control
