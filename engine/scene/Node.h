#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Create.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/schedule/Scheduler.h"

namespace engine {

class Action;
class Renderer;

/// The tag of a node or action that has none.
inline constexpr int kInvalidTag = -1;

/// A node of the scene graph. Design units, origin bottom left; rotation in clockwise degrees.
/// A node retains its children; removing a child with clean-up stops its actions, timers and
/// touch listeners, recursively. Children draw in (z-order, order of adding) order and every
/// lookup by tag walks that same order. Timers and actions of a node only run while the node is
/// on the stage (a descendant of the running scene); the ones added before it enters wait.
class Node : public Ref {
public:
    /// An auto-released empty node.
    static Node* create();
    ~Node() override;

    /// Sets the node up; subclasses call the base first. Always true for a plain node.
    virtual bool init();

    // --- geometry -----------------------------------------------------------------------
    virtual void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    [[nodiscard]] const Vec2& getPosition() const { return m_position; }
    [[nodiscard]] float getPositionX() const { return m_position.x; }
    [[nodiscard]] float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }

    /// Anchor in units of the content size: (0, 0) bottom left, (0.5, 0.5) centre.
    virtual void setAnchorPoint(Vec2 anchor);
    [[nodiscard]] const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    [[nodiscard]] Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    [[nodiscard]] const Size& getContentSize() const { return m_contentSize; }
    /// When set, the position is that of the bottom-left corner whatever the anchor (layers
    /// and scenes work like this); rotation and scale still pivot on the anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    [[nodiscard]] bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }

    void setScale(float scale) {
        setScaleX(scale);
        setScaleY(scale);
    }
    virtual void setScaleX(float scale);
    virtual void setScaleY(float scale);
    [[nodiscard]] float getScaleX() const { return m_scaleX; }
    [[nodiscard]] float getScaleY() const { return m_scaleY; }
    /// Scale when both axes agree (the x scale otherwise).
    [[nodiscard]] float getScale() const { return m_scaleX; }
    virtual void setRotation(float degreesClockwise);
    [[nodiscard]] float getRotation() const { return m_rotation; }

    virtual void setVisible(bool visible) { m_visible = visible; }
    [[nodiscard]] bool isVisible() const { return m_visible; }
    /// 0 transparent .. 255 opaque; children are multiplied by their parent's opacity.
    virtual void setOpacity(std::uint8_t opacity) { m_opacity = opacity; }
    [[nodiscard]] std::uint8_t getOpacity() const { return m_opacity; }
    /// Tint of the node itself; it reaches the children only with cascading colour on.
    virtual void setColor(const Color3B& color) { m_color = color; }
    [[nodiscard]] const Color3B& getColor() const { return m_color; }
    /// Whether the children are tinted by this node's colour too (off by default, so a
    /// coloured container does not dye what it holds).
    void setCascadeColorEnabled(bool enabled) { m_cascadeColor = enabled; }
    [[nodiscard]] bool isCascadeColorEnabled() const { return m_cascadeColor; }

    /// The transform from this node's space to its parent's, owned by the node (valid until
    /// its geometry changes).
    [[nodiscard]] const AffineTransform& getNodeToParentTransform() const {
        // Kept until a setter changes the geometry: most nodes stand still in most frames, and
        // the visit of every frame asks for every node's transform.
        if (!m_transformDirty) return m_transform;
        return updateTransform();
    }
    /// The transform from this node's space to the world (the scene's space).
    [[nodiscard]] AffineTransform getNodeToWorldTransform() const;
    [[nodiscard]] AffineTransform getWorldToNodeTransform() const;
    [[nodiscard]] Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    [[nodiscard]] Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    /// The content rectangle transformed into the parent's space.
    [[nodiscard]] Rect getBoundingBox() const;
    /// The content rectangle transformed into world space.
    [[nodiscard]] Rect getWorldBoundingBox() const;

    // --- tree --------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    /// Adds and retains a child; a child that already has a parent is not added.
    virtual void addChild(Node* child, int zOrder, int tag);
    /// The first child with the tag in drawing order, or null. The parent owns it.
    [[nodiscard]] Node* getChildByTag(int tag) const;
    /// The children; call sortAllChildren() first for drawing order.
    [[nodiscard]] const std::vector<Node*>& getChildren() const { return m_children; }
    [[nodiscard]] std::size_t getChildrenCount() const { return m_children.size(); }
    [[nodiscard]] Node* getParent() const { return m_parent; }
    /// Removes a child (with clean-up by default) and releases it.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    /// Removes those of `children` that are this node's children, in one pass over the child
    /// list that keeps the order of the rest, and releases them. Each leaves the stage (and is
    /// cleaned up) in the order given while all of them are still children; its leave hooks
    /// may change the tree. Returns the number removed.
    std::size_t removeChildren(const std::vector<Node*>& children, bool cleanup);
    /// As removeChildren(), for every child for which `spent` holds.
    std::size_t removeChildrenIf(const std::function<bool(const Node&)>& spent, bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void reorderChild(Node* child, int zOrder);
    /// Puts the children into drawing order if an add or reorder has disturbed it.
    void sortAllChildren() const;

    [[nodiscard]] int getTag() const { return m_tag; }
    void setTag(int tag);
    [[nodiscard]] int getLocalZOrder() const { return m_localZOrder; }
    void setLocalZOrder(int zOrder);
    [[nodiscard]] std::uint64_t getOrderOfArrival() const { return m_orderOfArrival; }
    [[nodiscard]] const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

    // --- stage -------------------------------------------------------------------------
    /// Called when the node becomes part of the running scene; subclasses call the base.
    virtual void onEnter();
    /// Called when a transition into the node's scene has finished.
    virtual void onEnterTransitionDidFinish();
    /// Called when a transition out of the node's scene starts.
    virtual void onExitTransitionDidStart();
    /// Called when the node leaves the running scene; subclasses call the base.
    virtual void onExit();
    /// Stops the node's actions, timers and listeners, and those of its children.
    virtual void cleanup();
    [[nodiscard]] bool isRunning() const { return m_running; }
    /// The scene this node is in, or null.
    [[nodiscard]] Node* getScene() const;

    // --- scheduling --------------------------------------------------------------------
    /// Calls update(dt) every frame while the node runs.
    void scheduleUpdate();
    void unscheduleUpdate();
    /// The per-frame step; does nothing unless overridden.
    virtual void update(float dt);

    /// Schedules a member function of this node as a timer (see Scheduler for the rule).
    template <class T>
    void schedule(void (T::*selector)(float), float interval = 0.0f,
                  unsigned repeat = Scheduler::kRepeatForever, float delay = 0.0f) {
        T* self = static_cast<T*>(this);
        scheduleCallback([self, selector](float dt) { (self->*selector)(dt); }, keyOf(selector),
                         interval, repeat, delay);
    }
    /// Schedules a member function once, after `delay` seconds.
    template <class T>
    void scheduleOnce(void (T::*selector)(float), float delay) {
        schedule(selector, 0.0f, 0, delay);
    }
    template <class T>
    void unschedule(void (T::*selector)(float)) {
        unscheduleCallback(keyOf(selector));
    }
    template <class T>
    [[nodiscard]] bool isScheduled(void (T::*selector)(float)) const {
        return isCallbackScheduled(keyOf(selector));
    }
    /// Schedules a callback under a key of the caller's choice.
    void scheduleCallback(Scheduler::Callback callback, const std::string& key, float interval,
                          unsigned repeat = Scheduler::kRepeatForever, float delay = 0.0f);
    void scheduleOnceCallback(Scheduler::Callback callback, const std::string& key, float delay) {
        scheduleCallback(std::move(callback), key, 0.0f, 0, delay);
    }
    void unscheduleCallback(const std::string& key);
    [[nodiscard]] bool isCallbackScheduled(const std::string& key) const;
    /// Cancels every timer and the per-frame update of this node (not of its children).
    void unscheduleAllCallbacks();
    void unscheduleAllSelectors() { unscheduleAllCallbacks(); }

    /// Stops the node's own timers, actions and touch listeners until resume().
    virtual void pause();
    virtual void resume();

    // --- actions -----------------------------------------------------------------------
    /// Runs an action on this node; the action manager retains it. Returns the action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    /// The first running action with the tag, or null. The action manager owns it.
    [[nodiscard]] Action* getActionByTag(int tag) const;
    [[nodiscard]] std::size_t getNumberOfRunningActions() const;

    // --- drawing -----------------------------------------------------------------------
    /// Draws the node and its subtree: children below z 0, the node, then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform,
                       std::uint8_t parentOpacity, const Color3B& parentColor);
    /// Draws the node itself with its world transform and effective opacity and colour.
    virtual void draw(Renderer& renderer, const AffineTransform& transform, std::uint8_t opacity,
                      const Color3B& color);

    /// Whether this is a Sprite, whose visit and draw are its own and final: a batch node draws
    /// such children without virtual calls.
    [[nodiscard]] bool isSprite() const { return m_isSprite; }

    /// The class name as written in the code, without namespaces ("Sprite", "StartMenu"), read
    /// from the type itself, so no class has to spell its own. Valid as long as the process.
    [[nodiscard]] const char* getClassName() const;

    /// A key that names a member-function timer.
    template <class T>
    static std::string keyOf(void (T::*selector)(float)) {
        std::string key(sizeof(selector), '\0');
        std::memcpy(key.data(), &selector, sizeof(selector));
        return key;
    }

    /// Prefer create(): nodes are reference-counted and handed out auto-released.
    Node();

protected:
    void setParent(Node* parent) { m_parent = parent; }
    void detachChild(Node* child, std::size_t index, bool cleanup);
    /// Marks the node as a Sprite (see isSprite()).
    void setIsSprite() { m_isSprite = true; }

    /// What this node draws with under its parent's opacity and colour (a visit's arithmetic).
    [[nodiscard]] std::uint8_t mixOpacity(std::uint8_t parentOpacity) const {
        return static_cast<std::uint8_t>(m_opacity * parentOpacity / 255);
    }
    [[nodiscard]] Color3B mixColor(const Color3B& parentColor) const {
        return {static_cast<std::uint8_t>(m_color.r * parentColor.r / 255),
                static_cast<std::uint8_t>(m_color.g * parentColor.g / 255),
                static_cast<std::uint8_t>(m_color.b * parentColor.b / 255)};
    }

private:
    void indexTag(Node* child);
    void unindexTag(Node* child);
    const AffineTransform& updateTransform() const;

    // What a frame's visit does not read comes first, so that what it reads (below) lies at the
    // end of the node, next to a subclass's own fields its drawing reads (a sprite's quad): a
    // frame visits every node, and a sprite's visit then touches as few cache lines as it can.
    int m_tag = kInvalidTag;
    std::uint64_t m_orderOfArrival = 0;
    Node* m_parent = nullptr;
    std::string m_name;
    // Children by tag, so per-frame lookups by tag (bullets, enemies) stay constant time.
    std::unordered_map<int, std::vector<Node*>> m_childrenByTag;
    bool m_running = false;
    bool m_paused = false;
    mutable bool m_childrenSorted = true;

    int m_localZOrder = 0;
    mutable bool m_transformDirty = true;
    bool m_visible = true;
    bool m_ignoreAnchor = false;
    bool m_isSprite = false;
    bool m_cascadeColor = false;
    std::uint8_t m_opacity = 255;
    Color3B m_color;
    Vec2 m_position;
    float m_rotation = 0.0f;
    // The sine and cosine of the rotation they were last worked out for.
    mutable float m_trigRotation = 0.0f;
    mutable float m_cosR = 1.0f;
    mutable float m_sinR = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    mutable AffineTransform m_transform;
    mutable std::vector<Node*> m_children;
};

}  // namespace engine
