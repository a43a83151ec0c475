/*
 * Turns raw touches into highlights, phase reports and clicks. A registered listener forwards each
 * touch phase to the widget's virtual handlers: the began handler decides whether to claim the
 * touch, and the release decides whether it was a click. Every phase of a claimed touch is also
 * offered to the enclosing scroll view, whose answer on a move or release can set
 * m_pressCancelled; that flag then holds until the next claimed touch.
 */
#include "engine/ui/Widget.h"

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Stage.h"
#include "engine/ui/ScrollView.h"

namespace engine {

Widget* Widget::create() { return createAutoreleased<Widget>(); }

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == m_touchEnabled) return;
    m_touchEnabled = enabled;
    if (enabled) {
        registerListener();
    } else if (m_listener) {
        // The dispatcher is given the listener before m_listener lets go of it. With m_listener
        // null, a later enable builds a fresh listener.
        Stage::getInstance().getEventDispatcher().removeEventListener(m_listener.get());
        m_listener = nullptr;
        setHighlighted(false);
    }
}

void Widget::registerListener() {
    // Both setTouchEnabled and onEnter come here, so a listener that is still registered is kept
    // instead of gaining a twin. One that has lost its registration is replaced.
    if (m_listener && m_listener->isRegistered()) return;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(m_swallowTouches);
    // The callbacks hold a bare `this` and so do not keep the widget alive. They call the virtual
    // handlers, so a subclass's overrides run.
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Stage::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                     this);
    m_listener = listener;
}

void Widget::onEnter() {
    // A clean-up (removal from a parent) drops the node's listeners; a widget added again
    // keeps the touch handling it was given.
    if (m_touchEnabled) registerListener();
    Node::onEnter();
}

void Widget::onExit() {
    // A touch in progress will not be finished once the widget is off the stage.
    setHighlighted(false);
    Node::onExit();
}

void Widget::setSwallowTouches(bool swallow) {
    m_swallowTouches = swallow;
    if (m_listener) m_listener->setSwallowTouches(swallow);
}

void Widget::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) setHighlighted(false);
}

void Widget::setHighlighted(bool highlighted) {
    // Callers may clear the highlight freely: onPressStateChanged runs only on a real change.
    if (highlighted == m_highlighted) return;
    m_highlighted = highlighted;
    onPressStateChanged();
}

bool Widget::hitTest(Vec2 worldPoint) const {
    const Size& size = getContentSize();
    // Nothing is hit on an empty node, not even its origin.
    if (size.width <= 0 || size.height <= 0) return false;
    // The point is tested in the widget's own coordinates. For an unscaled, unrotated 100 x 40
    // widget centred at (200, 100), the world point (160, 110) becomes (10, 30), which is inside.
    return Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(worldPoint));
}

bool Widget::isShownInTree(const Node* node) {
    for (const Node* n = node; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

bool Widget::isInsideClippingAncestors(const Node* node, Vec2 worldPoint) {
    // The walk starts at the parent, so a scroll view is not clipped by itself. A null node counts
    // as unclipped.
    for (const Node* n = node ? node->getParent() : nullptr; n != nullptr; n = n->getParent()) {
        const auto* view = dynamic_cast<const ScrollView*>(n);
        if (view && view->isClippingEnabled() && !view->hitTest(worldPoint)) return false;
    }
    return true;
}

bool Widget::passToScrollView(TouchEventType type, Touch* touch) {
    ScrollView* view = ScrollView::findEnclosing(this);
    return view != nullptr && view->interceptChildTouch(type, touch);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    const Vec2 point = touch->getLocation();
    if (!m_enabled || !isRunning() || !isShownInTree(this) || !hitTest(point) ||
        !isInsideClippingAncestors(this, point)) {
        return false;
    }
    RefPtr<Widget> self(this);
    // A drag may have left this set by the previous touch; without the reset the new press could
    // never click.
    m_pressCancelled = false;
    setHighlighted(true);
    passToScrollView(TouchEventType::Began, touch);
    if (m_touchCallback) m_touchCallback(this, TouchEventType::Began);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    RefPtr<Widget> self(this);
    // The flag is only ever raised here, so a drag that comes back inside the widget neither
    // highlights it again nor clicks.
    if (passToScrollView(TouchEventType::Moved, touch)) m_pressCancelled = true;
    setHighlighted(!m_pressCancelled && hitTest(touch->getLocation()));
    if (m_touchCallback) m_touchCallback(this, TouchEventType::Moved);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    RefPtr<Widget> self(this);
    if (passToScrollView(TouchEventType::Ended, touch)) m_pressCancelled = true;
    // The enabled state is checked again because the widget may have been disabled since the press
    // began.
    const bool clicked = !m_pressCancelled && m_enabled && hitTest(touch->getLocation());
    setHighlighted(false);
    if (!clicked) {
        // A release that is no click is reported as Canceled, so a handler sees Ended only for a
        // click.
        if (m_touchCallback) m_touchCallback(this, TouchEventType::Canceled);
        return;
    }
    onClicked();
    // The handler may remove this widget; `self` keeps it alive until the call returns.
    if (m_touchCallback) m_touchCallback(this, TouchEventType::Ended);
    if (m_clickCallback) m_clickCallback(this);
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    RefPtr<Widget> self(this);
    passToScrollView(TouchEventType::Canceled, touch);
    setHighlighted(false);
    if (m_touchCallback) m_touchCallback(this, TouchEventType::Canceled);
}

}  // namespace engine
