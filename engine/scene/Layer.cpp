/*
 * Ties a window-sized node to the event dispatcher: switching touch on registers a new listener
 * that forwards to the layer's virtual handlers, and switching it off removes that listener.
 */
#include "engine/scene/Layer.h"

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Stage.h"

namespace engine {

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    // The position then names the bottom-left corner, while scale and rotation still pivot on the
    // centre.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Stage::getInstance().getWinSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    EventDispatcher& dispatcher = Stage::getInstance().getEventDispatcher();
    if (enabled == isTouchEnabled()) return;
    if (!enabled) {
        dispatcher.removeEventListener(m_touchListener.get());
        m_touchListener = nullptr;
        return;
    }
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(m_swallowsTouches);
    // The callbacks hold a bare pointer to the layer, so they rely on Node's destructor removing
    // the node's listeners.
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    dispatcher.addEventListenerWithSceneGraphPriority(listener, this);
    m_touchListener = listener;
}

void Layer::setSwallowsTouches(bool swallow) {
    m_swallowsTouches = swallow;
    if (m_touchListener) m_touchListener->setSwallowTouches(swallow);
}

// Claims nothing by default, so a subclass must override this to follow a touch.
bool Layer::onTouchBegan(Touch*, Event*) { return false; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch* touch, Event* event) { onTouchEnded(touch, event); }

}  // namespace engine
