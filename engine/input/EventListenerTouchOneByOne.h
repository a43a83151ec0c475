#pragma once

#include <functional>

#include "engine/core/Create.h"
#include "engine/core/Ref.h"
#include "engine/input/Touch.h"

namespace engine {

class Node;

/// A listener for one touch at a time. A touch is claimed when onTouchBegan returns true; only
/// the claiming listeners get its moved, ended and cancelled calls. A swallowing listener that
/// claims a touch hides it from every listener behind it.
class EventListenerTouchOneByOne : public Ref {
public:
    /// An auto-released listener with no handlers (claims nothing).
    static EventListenerTouchOneByOne* create() {
        return createAutoreleased<EventListenerTouchOneByOne>();
    }
    bool init() { return true; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { m_swallow = swallow; }
    [[nodiscard]] bool isSwallowTouches() const { return m_swallow; }
    /// A disabled listener is skipped.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    /// The node whose place in the drawing order gives this listener its priority.
    [[nodiscard]] Node* getNode() const { return m_node; }
    /// Whether the listener is attached to a node.
    [[nodiscard]] bool isRegistered() const { return m_registered; }

private:
    friend class EventDispatcher;
    Node* m_node = nullptr;
    bool m_swallow = false;
    bool m_enabled = true;
    bool m_paused = false;
    bool m_registered = false;
};

}  // namespace engine
