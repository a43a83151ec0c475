#pragma once

#include <functional>

#include "engine/core/RefPtr.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"

namespace engine {

/// The phases a widget reports to its touch handler.
enum class TouchEventType { Began, Moved, Ended, Canceled };

/// The base of the touchable widgets (buttons, image views, layouts, scroll and paged views).
///
/// With touch on, a widget claims a touch that begins inside its content rectangle while it and
/// every ancestor are visible and the point is not clipped away by an enclosing scroll view;
/// its listener swallows what it claims. It is highlighted while the finger stays inside, and a
/// release inside after a press inside is a click. A widget inside a scroll view passes its
/// touch on to the view, so that a drag that starts on it still scrolls; once the touch has
/// become a drag the press is cancelled and no click follows. The anchor is the centre.
class Widget : public Node {
public:
    /// A handler told of each phase of a claimed touch, with the widget as sender.
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    /// A handler called on a click, with the widget as sender.
    using ClickCallback = std::function<void(Ref* sender)>;

    /// An auto-released widget of size 0.
    static Widget* create();
    bool init() override;

    /// Turns the widget's touch handling on or off.
    virtual void setTouchEnabled(bool enabled);
    /// Whether the widget handles touches.
    [[nodiscard]] bool isTouchEnabled() const { return m_touchEnabled; }
    /// Whether a claimed touch is hidden from nodes behind (on by default).
    void setSwallowTouches(bool swallow);
    /// Whether claimed touches are hidden from nodes behind.
    [[nodiscard]] bool isSwallowTouches() const { return m_swallowTouches; }
    /// A disabled widget claims no touch.
    virtual void setEnabled(bool enabled);
    /// Whether the widget can be pressed.
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    /// Whether the widget shows its pressed look.
    void setHighlighted(bool highlighted);
    /// Whether the widget shows its pressed look.
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }

    /// Replaces the handler of the touch phases (empty removes it).
    void addTouchEventListener(TouchCallback callback) { m_touchCallback = std::move(callback); }
    /// Replaces the click handler (empty removes it).
    void addClickEventListener(ClickCallback callback) { m_clickCallback = std::move(callback); }

    /// Whether a point in world space lies in the widget's content rectangle.
    [[nodiscard]] virtual bool hitTest(Vec2 worldPoint) const;
    /// Whether the node and all its ancestors are visible.
    [[nodiscard]] static bool isShownInTree(const Node* node);
    /// Whether no enclosing scroll view with clipping on cuts the world point away from node.
    [[nodiscard]] static bool isInsideClippingAncestors(const Node* node, Vec2 worldPoint);

    void onEnter() override;
    void onExit() override;

protected:
    /// Touch handling; the began handler returns whether the widget claims the touch.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    /// Called when the highlight changes, so subclasses can show their pressed look.
    virtual void onPressStateChanged() {}
    /// Called on a click, before the click handler.
    virtual void onClicked() {}

private:
    void registerListener();
    bool passToScrollView(TouchEventType type, Touch* touch);

    RefPtr<EventListenerTouchOneByOne> m_listener;
    TouchCallback m_touchCallback;
    ClickCallback m_clickCallback;
    bool m_touchEnabled = false;
    bool m_swallowTouches = true;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_pressCancelled = false;
};

}  // namespace engine
