#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/RefPtr.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/DrawingOrder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace engine {

namespace {

// Drops the namespaces in front of the outermost name, leaving template arguments whole:
// "engine::Sprite" is "Sprite", "wingfire::(anonymous namespace)::DemoLayer" is "DemoLayer".
std::string withoutNamespaces(const std::string& name) {
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<' || c == '(') ++depth;
        if (c == '>' || c == ')') --depth;
        if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            start = i + 2;
            ++i;
        }
    }
    return name.substr(start);
}

std::string demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return withoutNamespaces(status == 0 && readable ? readable.get() : mangled);
}

}  // namespace

const char* Node::getClassName() const {
    // Demangling allocates and parses; a dump of a battle asks for the same few types
    // thousands of times. The map's nodes never move, so the names stay valid.
    static std::unordered_map<std::type_index, std::string> cache;
    const std::type_info& type = typeid(*this);
    auto it = cache.find(type);
    if (it == cache.end()) it = cache.emplace(type, demangle(type.name())).first;
    return it->second.c_str();
}

namespace {
std::uint64_t g_nextOrderOfArrival = 1;

Scheduler& scheduler() { return Stage::getInstance().getScheduler(); }
ActionManager& actionManager() { return Stage::getInstance().getActionManager(); }
EventDispatcher& eventDispatcher() { return Stage::getInstance().getEventDispatcher(); }

bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder())
        return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}
}  // namespace

Node* Node::create() { return createAutoreleased<Node>(); }

Node::Node() = default;

Node::~Node() {
    // A node may die without a clean-up (removed with cleanup = false and then released):
    // nothing of it may stay registered.
    scheduler().unscheduleAllForTarget(this);
    actionManager().removeAllActionsFromTarget(this);
    eventDispatcher().removeListenersForNode(this);
    for (Node* child : m_children) {
        child->setParent(nullptr);
        child->release();
    }
}

bool Node::init() { return true; }

void Node::setPosition(Vec2 position) {
    m_position = position;
    m_transformDirty = true;
}

void Node::setAnchorPoint(Vec2 anchor) {
    m_anchorPoint = anchor;
    m_transformDirty = true;
}

Vec2 Node::getAnchorPointInPoints() const {
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

void Node::setContentSize(const Size& size) {
    m_contentSize = size;
    m_transformDirty = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    m_ignoreAnchor = ignore;
    m_transformDirty = true;
}

void Node::setScaleX(float scale) {
    m_scaleX = scale;
    m_transformDirty = true;
}

void Node::setScaleY(float scale) {
    m_scaleY = scale;
    m_transformDirty = true;
}

void Node::setRotation(float degreesClockwise) {
    m_rotation = degreesClockwise;
    m_transformDirty = true;
}

const AffineTransform& Node::updateTransform() const {
    Vec2 anchor = getAnchorPointInPoints();
    float x = m_position.x;
    float y = m_position.y;
    if (m_ignoreAnchor) {
        x += anchor.x;
        y += anchor.y;
    }
    if (m_rotation != m_trigRotation) {
        // Kept apart from the transform: a node that moves but keeps its angle (a bullet) needs
        // no new sine and cosine.
        m_trigRotation = m_rotation;
        m_cosR = 1.0f;
        m_sinR = 0.0f;
        if (m_rotation != 0.0f) {
            // Clockwise degrees: a negative angle in the usual counter-clockwise sense.
            const float radians = -m_rotation * 3.14159265358979f / 180.0f;
            m_cosR = std::cos(radians);
            m_sinR = std::sin(radians);
        }
    }
    const float cosR = m_cosR;
    const float sinR = m_sinR;
    AffineTransform& t = m_transform;
    t.a = cosR * m_scaleX;
    t.b = sinR * m_scaleX;
    t.c = -sinR * m_scaleY;
    t.d = cosR * m_scaleY;
    // Pivot on the anchor: the anchor point of the content lands on (x, y).
    t.tx = x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = y - (t.b * anchor.x + t.d * anchor.y);
    m_transformDirty = false;
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = m_parent; p != nullptr; p = p->m_parent) {
        t = p->getNodeToParentTransform().after(t);
    }
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverted();
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(
        {0, 0, m_contentSize.width, m_contentSize.height});
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyToRect({0, 0, m_contentSize.width, m_contentSize.height});
}

void Node::addChild(Node* child) {
    addChild(child, child ? child->m_localZOrder : 0, child ? child->m_tag : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder) {
    addChild(child, zOrder, child ? child->m_tag : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    if (child == nullptr || child->m_parent != nullptr || child == this) return;
    child->retain();
    child->m_localZOrder = zOrder;
    child->m_tag = tag;
    child->m_orderOfArrival = g_nextOrderOfArrival++;
    child->setParent(this);
    if (!m_children.empty() && drawsBefore(child, m_children.back())) m_childrenSorted = false;
    m_children.push_back(child);
    indexTag(child);
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::indexTag(Node* child) {
    if (child->m_tag != kInvalidTag) m_childrenByTag[child->m_tag].push_back(child);
}

void Node::unindexTag(Node* child) {
    if (child->m_tag == kInvalidTag) return;
    auto it = m_childrenByTag.find(child->m_tag);
    if (it == m_childrenByTag.end()) return;
    std::erase(it->second, child);
    if (it->second.empty()) m_childrenByTag.erase(it);
}

Node* Node::getChildByTag(int tag) const {
    auto it = m_childrenByTag.find(tag);
    if (it == m_childrenByTag.end()) return nullptr;
    const std::vector<Node*>& nodes = it->second;
    if (nodes.size() == 1) return nodes.front();
    return *std::min_element(nodes.begin(), nodes.end(), drawsBefore);
}

void Node::setTag(int tag) {
    if (tag == m_tag) return;
    if (m_parent) m_parent->unindexTag(this);
    m_tag = tag;
    if (m_parent) m_parent->indexTag(this);
}

void Node::setLocalZOrder(int zOrder) {
    if (m_parent) {
        m_parent->reorderChild(this, zOrder);
    } else {
        m_localZOrder = zOrder;
    }
}

void Node::reorderChild(Node* child, int zOrder) {
    if (child == nullptr || child->m_parent != this) return;
    child->m_localZOrder = zOrder;
    child->m_orderOfArrival = g_nextOrderOfArrival++;
    m_childrenSorted = false;
}

void Node::sortAllChildren() const {
    if (m_childrenSorted) return;
    std::stable_sort(m_children.begin(), m_children.end(), drawsBefore);
    m_childrenSorted = true;
}

void Node::detachChild(Node* child, std::size_t index, bool cleanup) {
    // Leave the stage first, while the child still knows its parent.
    if (m_running) {
        // The leave hooks may add or remove siblings, or remove this very child: hold it over
        // them and find it again afterwards.
        bool stillOurs = false;
        {
            const RefPtr<Node> held = child;
            child->onExitTransitionDidStart();
            child->onExit();
            stillOurs = child->m_parent == this;
        }
        if (!stillOurs) return;
        if (index >= m_children.size() || m_children[index] != child) {
            index = static_cast<std::size_t>(
                std::find(m_children.begin(), m_children.end(), child) - m_children.begin());
        }
    }
    if (cleanup) child->cleanup();
    unindexTag(child);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    child->setParent(nullptr);
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child == nullptr || child->m_parent != this) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    detachChild(child, static_cast<std::size_t>(it - m_children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Children's exit code may touch the tree; take them out one by one from the back.
    while (!m_children.empty()) {
        detachChild(m_children.back(), m_children.size() - 1, cleanup);
    }
}

namespace {
// Which of a few nodes a long list holds, told without reading the nodes of the list: one bit
// per address hash rules most out, a search of the sorted addresses settles the rest.
class FewNodes {
public:
    explicit FewNodes(std::vector<const Node*> nodes) : m_sorted(std::move(nodes)) {
        std::sort(m_sorted.begin(), m_sorted.end());
        for (const Node* node : m_sorted) {
            const unsigned s = slot(node);
            m_bits[s / 64] |= std::uint64_t{1} << (s % 64);
        }
    }
    [[nodiscard]] bool contains(const Node* node) const {
        const unsigned s = slot(node);
        if ((m_bits[s / 64] >> (s % 64) & 1u) == 0) return false;
        return std::binary_search(m_sorted.begin(), m_sorted.end(), node);
    }

private:
    // Few enough nodes leave a bit in a hundred set, so a search is seldom needed (a search
    // mispredicts its way down, and costs more than the whole list walk otherwise).
    static unsigned slot(const Node* node) {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node));
        return static_cast<unsigned>((address * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    }
    static constexpr unsigned kSlotBits = 13;
    static constexpr unsigned kSlots = 1u << kSlotBits;
    std::vector<const Node*> m_sorted;
    std::uint64_t m_bits[kSlots / 64] = {};
};
}  // namespace

std::size_t Node::removeChildren(const std::vector<Node*>& children, bool cleanup) {
    // One erase per child would move the rest of the list each time: with thousands of
    // children (a screen of bullets) a sweep grew with the square of their number.
    std::vector<Node*> removed;
    removed.reserve(children.size());
    for (Node* child : children) {
        if (child != nullptr && child->m_parent == this) removed.push_back(child);
    }
    if (removed.empty()) return 0;
    std::vector<Node*> sorted = removed;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        // Listed more than once: each goes once, at its first place.
        std::vector<Node*> once;
        for (Node* child : removed) {
            if (std::find(once.begin(), once.end(), child) == once.end()) once.push_back(child);
        }
        removed.swap(once);
    }
    // Held over the leave hooks, which may add or remove children, these among them.
    const std::vector<RefPtr<Node>> held(removed.begin(), removed.end());
    for (Node* child : removed) {
        if (child->m_parent != this) continue;  // taken away by an earlier hook
        if (m_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup && child->m_parent == this) child->cleanup();
    }
    std::vector<const Node*> detached;
    detached.reserve(removed.size());
    for (Node* child : removed) {
        if (child->m_parent != this) continue;  // taken away by a hook
        unindexTag(child);
        child->setParent(nullptr);
        detached.push_back(child);
    }
    const FewNodes gone(detached);
    std::erase_if(m_children, [&gone](const Node* child) { return gone.contains(child); });
    for (const Node* child : detached) const_cast<Node*>(child)->release();  // the parent's own
    return detached.size();
}

std::size_t Node::removeChildrenIf(const std::function<bool(const Node&)>& spent, bool cleanup) {
    std::vector<Node*> chosen;
    for (Node* child : m_children) {
        if (spent(*child)) chosen.push_back(child);
    }
    return removeChildren(chosen, cleanup);
}

Node* Node::getScene() const {
    const Node* node = this;
    while (node->m_parent) node = node->m_parent;
    return node == Stage::getInstance().getRunningScene() ? const_cast<Node*>(node) : nullptr;
}

namespace {
// Runs `fn` on a snapshot of the children, each retained, so enter/exit code that adds or
// removes siblings cannot invalidate the walk.
template <class Fn>
void forEachChildSafely(const std::vector<Node*>& children, Fn fn) {
    const std::vector<RefPtr<Node>> snapshot(children.begin(), children.end());
    for (const RefPtr<Node>& child : snapshot) fn(child.get());
}
}  // namespace

void Node::onEnter() {
    m_running = true;
    if (!m_paused) {
        scheduler().resumeTarget(this);
        actionManager().resumeTarget(this);
        eventDispatcher().resumeListenersForNode(this);
    }
    forEachChildSafely(m_children, [this](Node* child) {
        if (child->m_parent == this && !child->m_running) child->onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    forEachChildSafely(m_children, [this](Node* child) {
        if (child->m_parent == this) child->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart() {
    forEachChildSafely(m_children, [this](Node* child) {
        if (child->m_parent == this) child->onExitTransitionDidStart();
    });
}

void Node::onExit() {
    scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
    eventDispatcher().pauseListenersForNode(this);
    m_running = false;
    forEachChildSafely(m_children, [this](Node* child) {
        if (child->m_parent == this && child->m_running) child->onExit();
    });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    eventDispatcher().removeListenersForNode(this);
    forEachChildSafely(m_children, [](Node* child) { child->cleanup(); });
}

void Node::scheduleUpdate() {
    scheduler().scheduleUpdate([this](float dt) { update(dt); }, this, !m_running || m_paused);
}

void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

void Node::update(float) {}

void Node::scheduleCallback(Scheduler::Callback callback, const std::string& key, float interval,
                            unsigned repeat, float delay) {
    scheduler().schedule(std::move(callback), this, key, interval, repeat, delay,
                         !m_running || m_paused);
}

void Node::unscheduleCallback(const std::string& key) { scheduler().unschedule(key, this); }

bool Node::isCallbackScheduled(const std::string& key) const {
    return scheduler().isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() { scheduler().unscheduleAllForTarget(this); }

void Node::pause() {
    m_paused = true;
    scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
    eventDispatcher().pauseListenersForNode(this);
}

void Node::resume() {
    m_paused = false;
    if (!m_running) return;
    scheduler().resumeTarget(this);
    actionManager().resumeTarget(this);
    eventDispatcher().resumeListenersForNode(this);
}

Action* Node::runAction(Action* action) {
    if (action == nullptr) return nullptr;
    actionManager().addAction(action, this, !m_running || m_paused);
    return action;
}

void Node::stopAllActions() { actionManager().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { actionManager().removeAction(action); }

void Node::stopActionByTag(int tag) { actionManager().removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actionManager().getActionByTag(tag, this); }

std::size_t Node::getNumberOfRunningActions() const {
    return actionManager().getNumberOfRunningActionsInTarget(this);
}

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform,
                 std::uint8_t parentOpacity, const Color3B& parentColor) {
    if (!m_visible) return;
    const AffineTransform transform = parentTransform.after(getNodeToParentTransform());
    const std::uint8_t opacity = mixOpacity(parentOpacity);
    const Color3B color = mixColor(parentColor);
    // Most nodes drawn are leaves (every sprite of a batch): nothing to sort or walk.
    if (m_children.empty()) {
        draw(renderer, transform, opacity, color);
        return;
    }
    const Color3B& childColor = m_cascadeColor ? color : parentColor;
    inDrawingOrder(
        *this, [&](Node& child) { child.visit(renderer, transform, opacity, childColor); },
        [&] { draw(renderer, transform, opacity, color); });
}

void Node::draw(Renderer&, const AffineTransform&, std::uint8_t, const Color3B&) {}

}  // namespace engine
