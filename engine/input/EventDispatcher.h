#pragma once

#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/TouchPhase.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"

namespace engine {

class Node;

/// Sends touches to listeners attached to nodes. A touch that begins goes to the listeners of
/// the running scene front to back (the reverse of drawing order; several listeners of one
/// node in the order they were added) until a swallowing listener claims it. Listeners of a
/// node that is off the stage or paused are skipped. Touches are dispatched also while the
/// game is paused.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    /// Attaches a listener to a node; the dispatcher retains it until it is removed or the
    /// node is cleaned up. A listener can be attached once.
    void addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener, Node* node);
    void removeEventListener(EventListenerTouchOneByOne* listener);
    void removeListenersForNode(const Node* node);
    /// Detaches and releases every listener.
    void removeAllListeners();
    void pauseListenersForNode(const Node* node);
    void resumeListenersForNode(const Node* node);
    /// Whether any listener is attached to the node.
    [[nodiscard]] bool hasListeners(const Node* node) const;

    /// Turns all dispatching on or off (off while scenes cross-fade).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }

    /// A finger went down at `location` (design units).
    void dispatchTouchBegan(int id, Vec2 location);
    void dispatchTouchMoved(int id, Vec2 location);
    void dispatchTouchEnded(int id, Vec2 location);
    void dispatchTouchCancelled(int id, Vec2 location);
    /// The call above for `phase`: where every source of touches turns a phase into a call.
    void dispatchTouch(TouchPhase phase, int id, Vec2 location);
    /// Cancels every touch in progress (a scene switch, the app going to the background).
    void cancelAllTouches();

private:
    struct ActiveTouch {
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimedBy;
    };
    enum class Phase { Moved, Ended, Cancelled };
    void dispatchToClaimers(int id, Vec2 location, Phase phase);
    void collectInDrawingOrder(Node* node, std::vector<EventListenerTouchOneByOne*>& out) const;

    std::unordered_map<const Node*, std::vector<RefPtr<EventListenerTouchOneByOne>>> m_byNode;
    std::map<int, ActiveTouch> m_active;
    bool m_enabled = true;
};

}  // namespace engine
