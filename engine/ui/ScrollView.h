#pragma once

#include <vector>

#include "engine/ui/Layout.h"

namespace engine {

/// A view that shows part of a larger inner container and scrolls it by dragging.
///
/// The view's content size is the window onto the content; the inner container (a Layout,
/// anchored at its bottom-left corner, never smaller than the view) holds the scrolled
/// children, and `addChild` on the view adds to it. The container's position is the scroll
/// offset: (0, 0) shows its bottom-left corner, and a new container shows its top. Dragging
/// moves it along the view's direction; with bounce on, it can be pulled past an end against
/// resistance and springs back on release, otherwise it stops at the ends. A fast release keeps
/// it moving with friction (inertia). Drawing is clipped to the view's rectangle, and children
/// cut away by the clipping claim no touch there. Widgets and menus inside pass their touches
/// on, so a drag that starts on a button still scrolls (and cancels the button's click).
class ScrollView : public Layout {
public:
    /// The axes along which the content scrolls.
    enum class Direction { Vertical, Horizontal, Both };

    /// An auto-released vertical view of size 0 with bounce off and touch on.
    static ScrollView* create();
    bool init() override;

    /// Sets the axes the content scrolls along.
    void setDirection(Direction direction) { m_direction = direction; }
    /// The axes the content scrolls along.
    [[nodiscard]] Direction getDirection() const { return m_direction; }
    /// Sets the size of the view (the visible window); the container grows to cover it.
    void setContentSize(const Size& size) override;
    /// Sets the size of the scrolled content (at least the view's size) and shows its top left.
    void setInnerContainerSize(const Size& size);
    /// The size of the scrolled content.
    [[nodiscard]] const Size& getInnerContainerSize() const;
    /// The container of the scrolled children, owned by the view.
    [[nodiscard]] Layout* getInnerContainer() const { return m_inner; }
    /// Moves the content without animation (bounds are not applied).
    void setInnerContainerPosition(Vec2 position);
    /// The scroll offset: the position of the container in the view.
    [[nodiscard]] Vec2 getInnerContainerPosition() const;

    /// Lets the content be pulled past its ends, springing back on release.
    void setBounceEnabled(bool enabled) { m_bounceEnabled = enabled; }
    /// Whether the content can be pulled past its ends.
    [[nodiscard]] bool isBounceEnabled() const { return m_bounceEnabled; }
    /// Lets the content keep moving after a fast release.
    void setInertiaScrollEnabled(bool enabled) { m_inertiaEnabled = enabled; }
    /// Whether a fast release keeps the content moving.
    [[nodiscard]] bool isInertiaScrollEnabled() const { return m_inertiaEnabled; }
    /// Whether drawing and touches are cut to the view's rectangle (on by default).
    void setClippingEnabled(bool enabled) { m_clippingEnabled = enabled; }
    /// Whether drawing and touches are cut to the view.
    [[nodiscard]] bool isClippingEnabled() const { return m_clippingEnabled; }

    /// Scrolls the content to `position` over `seconds`: at constant speed, or slowing towards
    /// the end when `attenuated`. A time of 0 or less jumps there at once.
    void scrollTo(Vec2 position, float seconds, bool attenuated);
    /// Scrolls the content by `offset` along the view's direction over `seconds` (slowing
    /// towards the end), from where a scroll under way was going, and never past an end: for a
    /// mouse wheel, whose notches come faster than a scroll ends. Nothing while a finger drags.
    void scrollBy(Vec2 offset, float seconds);
    /// Scrolls until the bottom of the content meets the bottom of the view.
    void scrollToBottom(float seconds, bool attenuated = false);
    /// Scrolls until the top of the content meets the top of the view.
    void scrollToTop(float seconds, bool attenuated = false);
    /// Scrolls until the left edge of the content meets the view's.
    void scrollToLeft(float seconds, bool attenuated = false);
    /// Scrolls until the right edge of the content meets the view's.
    void scrollToRight(float seconds, bool attenuated = false);
    /// Shows the bottom of the content at once.
    void jumpToBottom() { scrollToBottom(0); }
    /// Shows the top of the content at once.
    void jumpToTop() { scrollToTop(0); }
    /// Stops a scroll started by scrollTo or by a release (inertia, spring-back, snapping).
    void stopAutoScroll();
    /// Whether the content is moving by itself.
    [[nodiscard]] bool isAutoScrolling() const { return m_autoScrolling || m_inertiaScrolling; }
    /// Whether a finger is dragging the content right now.
    [[nodiscard]] bool isDragging() const { return m_dragging; }

    /// Adds to the inner container.
    void addChild(Node* child, int zOrder, int tag) override;
    using Node::addChild;
    /// Removes a child of the inner container.
    void removeChild(Node* child, bool cleanup = true) override;
    /// Removes every child of the inner container.
    void removeAllChildrenWithCleanup(bool cleanup) override;
    /// The first child of the inner container with the tag, or null; the container owns it.
    [[nodiscard]] Node* getChildByTag(int tag) const;
    /// The children of the inner container.
    [[nodiscard]] const std::vector<Node*>& getChildren() const;
    /// The number of children of the inner container.
    [[nodiscard]] std::size_t getChildrenCount() const { return getChildren().size(); }

    /// The nearest scroll view that encloses the node, or null.
    [[nodiscard]] static ScrollView* findEnclosing(const Node* node);
    /// A touch that a child claimed, passed on so that the view can be dragged through it.
    /// Returns true once the touch has become a drag of the view: the child should then drop
    /// its press. Does nothing and returns false while the view's touch is off.
    bool interceptChildTouch(TouchEventType type, Touch* touch);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    /// Draws the content cut to the view's rectangle when clipping is on.
    void visit(Renderer& renderer, const AffineTransform& parentTransform,
               std::uint8_t parentOpacity, const Color3B& parentColor) override;

    /// How far (design units) a finger must move before a press becomes a drag.
    static constexpr float kDragThreshold = 10.0f;

protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    /// What happens when the finger lifts: spring back inside the ends, or keep moving with
    /// inertia. `velocity` is the finger's speed in units per second just before it lifted.
    virtual void onReleased(bool wasDragging, Vec2 velocity);
    /// Called when a scroll that scrollTo or a release started arrives.
    virtual void onAutoScrollEnded() {}

    /// The lowest and highest container positions that keep the view covered.
    [[nodiscard]] Vec2 getMinPosition() const;
    [[nodiscard]] Vec2 getMaxPosition() const;
    [[nodiscard]] Vec2 clampToBounds(Vec2 position) const;
    [[nodiscard]] bool isOutOfBounds() const;
    /// Keeps only the components along the scrolling axes.
    [[nodiscard]] Vec2 alongDirection(Vec2 v) const;

    /// Springs back inside the ends after a pull past them.
    static constexpr float kBounceBackTime = 0.3f;

private:
    enum class Phase { Press, Move, Release };
    bool isDuplicate(Phase phase, Touch* touch);
    void handlePress(Touch* touch);
    void handleMove(Touch* touch);
    void handleRelease(Touch* touch);
    void dragBy(Vec2 delta);
    void startBounceBack();
    [[nodiscard]] Vec2 releaseVelocity() const;
    void updateInertia(float dt);

    struct Sample {
        double time;
        Vec2 position;
    };

    Layout* m_inner = nullptr;  // a child
    Direction m_direction = Direction::Vertical;
    bool m_bounceEnabled = false;
    bool m_inertiaEnabled = true;
    bool m_clippingEnabled = true;

    bool m_touching = false;
    bool m_dragging = false;
    Vec2 m_touchStart;
    std::vector<Sample> m_samples;
    // The last touch event handled, so one that reaches the view twice (through a child that
    // does not swallow it and through the view's own listener) counts once.
    const Touch* m_lastTouch = nullptr;
    Phase m_lastPhase = Phase::Release;
    Vec2 m_lastLocation;

    bool m_autoScrolling = false;
    bool m_autoAttenuated = false;
    Vec2 m_autoStart;
    Vec2 m_autoTarget;
    double m_autoDuration = 0;
    double m_autoElapsed = 0;

    bool m_inertiaScrolling = false;
    Vec2 m_inertiaVelocity;
};

}  // namespace engine
