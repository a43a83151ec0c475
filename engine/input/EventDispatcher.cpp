/*
 * Routes a touch from first contact to its end. A began call collects the running scene's
 * listeners, puts them front to back and offers the touch to them in turn; those that claim it are
 * stored under the touch id, and later moved, ended and cancelled calls go to them alone. Two
 * tables hold the state: listeners by node, and touches in progress by id. Handlers may change
 * either table while they run, so the loops that call them work on retained copies.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>

#include "engine/scene/DrawingOrder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace engine {

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    // The attached listeners go before the touches in progress.
    m_byNode.clear();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener,
                                                             Node* node) {
    // The flag, not a search of the table, rejects a second attachment, so a listener has to be
    // removed before it can move to another node.
    if (!listener || !node || listener->m_registered) return;
    listener->m_node = node;
    listener->m_registered = true;
    // A listener added to a node that is not running starts paused and gets no new touches until
    // resumeListenersForNode() is called.
    listener->m_paused = !node->isRunning();
    m_byNode[node].emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListenerTouchOneByOne* listener) {
    if (!listener || !listener->m_registered) return;
    auto it = m_byNode.find(listener->m_node);
    if (it == m_byNode.end()) return;
    // Held until its fields are reset: the dispatcher's may be the last reference.
    const RefPtr<EventListenerTouchOneByOne> held = listener;
    std::erase(it->second, held);
    // No empty list is left behind, because hasListeners() tests only whether the key exists.
    if (it->second.empty()) m_byNode.erase(it);
    listener->m_registered = false;
    listener->m_node = nullptr;
}

void EventDispatcher::removeListenersForNode(const Node* node) {
    auto it = m_byNode.find(node);
    if (it == m_byNode.end()) return;
    // Taking the list out first means its references are released at return, when the table no
    // longer mentions the node.
    const std::vector<RefPtr<EventListenerTouchOneByOne>> listeners = std::move(it->second);
    m_byNode.erase(it);
    for (const auto& listener : listeners) {
        listener->m_registered = false;
        listener->m_node = nullptr;
    }
}

void EventDispatcher::removeAllListeners() {
    // The keys are copied because removeListenersForNode() erases entries, which would invalidate
    // an iterator walking the map.
    std::vector<const Node*> nodes;
    nodes.reserve(m_byNode.size());
    for (const auto& [node, listeners] : m_byNode) nodes.push_back(node);
    for (const Node* node : nodes) removeListenersForNode(node);
}

void EventDispatcher::pauseListenersForNode(const Node* node) {
    auto it = m_byNode.find(node);
    if (it == m_byNode.end()) return;
    // The flag is read only when a touch begins; a listener that already claimed one still gets
    // its moved and ended calls.
    for (const auto& listener : it->second) listener->m_paused = true;
}

void EventDispatcher::resumeListenersForNode(const Node* node) {
    auto it = m_byNode.find(node);
    if (it == m_byNode.end()) return;
    for (const auto& listener : it->second) listener->m_paused = false;
}

bool EventDispatcher::hasListeners(const Node* node) const { return m_byNode.count(node) > 0; }

void EventDispatcher::collectInDrawingOrder(Node* node,
                                            std::vector<EventListenerTouchOneByOne*>& out) const {
    inDrawingOrder(
        *node, [&](Node& child) { collectInDrawingOrder(&child, out); },
        [&] {
            // With listeners A and B added in that order, B then A is pushed here, and the
            // reversal in dispatchTouchBegan() yields A then B.
            auto it = m_byNode.find(node);
            if (it == m_byNode.end()) return;
            // Reversed here so that the final reversal keeps the order of adding within a node.
            for (auto listener = it->second.rbegin(); listener != it->second.rend(); ++listener)
                out.push_back(listener->get());
        });
}

void EventDispatcher::dispatchTouchBegan(int id, Vec2 location) {
    if (!m_enabled) return;
    Node* scene = Stage::getInstance().getRunningScene();
    if (!scene) return;
    // A finger that goes down again without having been lifted starts afresh.
    if (m_active.count(id)) dispatchToClaimers(id, location, Phase::Cancelled);

    std::vector<EventListenerTouchOneByOne*> order;
    collectInDrawingOrder(scene, order);
    std::reverse(order.begin(), order.end());
    // Holding references keeps each candidate alive even if an earlier handler removes it.
    std::vector<RefPtr<EventListenerTouchOneByOne>> candidates(order.begin(), order.end());

    ActiveTouch active;
    active.touch = RefPtr<Touch>::adopt(new Touch(id, location));
    Event event;
    for (const auto& listener : candidates) {
        // Earlier handlers may have removed, paused or disabled this one.
        if (!listener->m_registered || listener->m_paused || !listener->m_enabled) continue;
        if (!listener->m_node || !listener->m_node->isRunning()) continue;
        if (!listener->onTouchBegan) continue;
        if (listener->onTouchBegan(active.touch.get(), &event)) {
            // A claim without swallowing lets the loop go on, so several listeners can share one
            // touch.
            active.claimedBy.push_back(listener);
            if (listener->m_swallow) break;
        }
        if (event.isStopped()) break;
    }
    // An unclaimed touch is not stored, so its later calls find no entry and do nothing.
    if (!active.claimedBy.empty()) m_active[id] = std::move(active);
}

void EventDispatcher::dispatchToClaimers(int id, Vec2 location, Phase phase) {
    auto it = m_active.find(id);
    if (it == m_active.end()) return;
    // The copy shares the Touch object with the table, so the move below is still there at the
    // next call.
    ActiveTouch active = it->second;
    // An ended or cancelled touch leaves the table before its handlers run, so a handler that
    // cancels all touches cannot finish it twice.
    if (phase != Phase::Moved) m_active.erase(it);
    active.touch->moveTo(location);
    Event event;
    for (const auto& listener : active.claimedBy) {
        if (!listener->m_registered || !listener->m_enabled) continue;
        const auto& handler = phase == Phase::Moved   ? listener->onTouchMoved
                              : phase == Phase::Ended ? listener->onTouchEnded
                                                      : listener->onTouchCancelled;
        if (handler) handler(active.touch.get(), &event);
        if (event.isStopped()) break;
    }
}

void EventDispatcher::dispatchTouchMoved(int id, Vec2 location) {
    // Switching off stops began and moved calls only; ended and cancelled still pass, so claimers
    // get their closing call.
    if (m_enabled) dispatchToClaimers(id, location, Phase::Moved);
}

void EventDispatcher::dispatchTouchEnded(int id, Vec2 location) {
    dispatchToClaimers(id, location, Phase::Ended);
}

void EventDispatcher::dispatchTouchCancelled(int id, Vec2 location) {
    dispatchToClaimers(id, location, Phase::Cancelled);
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 location) {
    switch (phase) {
        case TouchPhase::Began:
            dispatchTouchBegan(id, location);
            break;
        case TouchPhase::Moved:
            dispatchTouchMoved(id, location);
            break;
        case TouchPhase::Ended:
            dispatchTouchEnded(id, location);
            break;
        case TouchPhase::Cancelled:
            dispatchTouchCancelled(id, location);
            break;
    }
}

void EventDispatcher::cancelAllTouches() {
    // Copied first, since each cancellation erases an entry from the map being read.
    std::vector<std::pair<int, Vec2>> active;
    for (auto& [id, touch] : m_active) active.emplace_back(id, touch.touch->getLocation());
    for (auto& [id, location] : active) dispatchToClaimers(id, location, Phase::Cancelled);
}

}  // namespace engine
