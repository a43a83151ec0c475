#pragma once

#include "engine/core/RefPtr.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"

namespace engine {

/// A window-sized node positioned by its bottom-left corner, with a layer-level touch switch:
/// when on, the layer's own touch handlers receive one touch at a time.
class Layer : public Node {
public:
    /// An auto-released layer of the window's size.
    static Layer* create();
    bool init() override;

    /// Turns the layer's own touch handlers on or off.
    virtual void setTouchEnabled(bool enabled);
    [[nodiscard]] bool isTouchEnabled() const {
        return m_touchListener && m_touchListener->isRegistered();
    }
    /// Whether the layer's touch listener hides the touches it claims from nodes behind it.
    void setSwallowsTouches(bool swallow);
    [[nodiscard]] bool isSwallowsTouches() const { return m_swallowsTouches; }

    /// Called when a touch begins while touch is on; return true to claim it.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

private:
    RefPtr<EventListenerTouchOneByOne> m_touchListener;
    bool m_swallowsTouches = true;
};

}  // namespace engine
