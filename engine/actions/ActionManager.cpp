/*
 * Keeps one element per target node, found through a map and stepped in list order, and drives the
 * actions held there. Adding, stopping and stepping can call back into the manager, so a stopped
 * action only leaves an empty slot and a cleared target only a dead element. Both stay in place,
 * keeping the indices of running loops valid, until compact() sweeps them at the end of an update.
 * Queries therefore have to skip empty slots.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/core/RefPtr.h"

namespace engine {

struct ActionManager::Running {
    RefPtr<Action> action;  // null once stopped
    // Value of m_tickIndex when the action was added; update() skips the slot while the two are
    // equal.
    std::uint64_t addedInTick = 0;
};

struct ActionManager::Element {
    const Node* target = nullptr;
    bool paused = false;
    // Set once the element has left m_byTarget; from then on it only waits for compact() to erase
    // it.
    bool dead = false;
    bool needsCompact = false;
    std::vector<Running> actions;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    for (auto& element : m_elements) {
        // Released while the lists still stand: an action may hold the last reference to a
        // node, whose end removes its actions here.
        for (Running& running : element->actions) running.action = nullptr;
    }
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = find(target);
    if (!element) {
        auto created = std::make_unique<Element>();
        created->target = target;
        created->paused = paused;
        element = created.get();
        m_byTarget[target] = element;
        m_elements.push_back(std::move(created));
    }
    // An action added during update 7 is stamped 7 and skipped until update 8. One added between
    // the two is also stamped 7 and steps in update 8, because update() raises the index first.
    element->actions.push_back({action, m_tickIndex});
    ++m_actionCount;
    action->startWithTarget(target);
}

void ActionManager::stopAndDrop(Element& element, std::size_t index) {
    // Moving the reference out empties the slot before stop() runs, so calls made from stop() no
    // longer find the action and the count is already right. The local reference keeps the action
    // alive until stop() returns.
    const RefPtr<Action> action = std::move(element.actions[index].action);
    if (!action) return;
    element.needsCompact = true;
    m_needsCompact = true;
    --m_actionCount;
    action->stop();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Element* element = find(target);
    if (!element) return;
    // The size is read again on each pass: an action that a stop() adds to this same target lands
    // in this list and is stopped too.
    for (std::size_t i = 0; i < element->actions.size(); ++i) stopAndDrop(*element, i);
    element->dead = true;
    // A later addAction() for this node creates a new element at the end of the list, even while
    // the dead one is still there.
    m_byTarget.erase(target);
    m_needsCompact = true;
}

void ActionManager::removeAllActions() {
    // Stopping an action may run code that adds others; collect the targets first.
    std::vector<const Node*> targets;
    targets.reserve(m_byTarget.size());
    for (const auto& [target, element] : m_byTarget) targets.push_back(target);
    // The pointers serve only as map keys here, so a node that ended during an earlier pass is
    // simply not found.
    for (const Node* target : targets) removeAllActionsFromTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = find(action->getTarget());
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i].action.get() == action) {
            stopAndDrop(*element, i);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        const Action* action = element->actions[i].action.get();
        if (action && action->getTag() == tag) {
            stopAndDrop(*element, i);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* element = find(target);
    if (!element) return nullptr;
    for (const Running& running : element->actions) {
        if (running.action && running.action->getTag() == tag) return running.action.get();
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    if (!element) return 0;
    // Slots emptied since the last compact() are still in the list, so its size could be too high.
    return static_cast<std::size_t>(
        std::count_if(element->actions.begin(), element->actions.end(),
                      [](const Running& r) { return static_cast<bool>(r.action); }));
}

void ActionManager::pauseTarget(const Node* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

std::size_t ActionManager::getActionCount() const { return m_actionCount; }

void ActionManager::update(float dt) {
    ++m_tickIndex;
    m_ticking = true;
    // Indices, not iterators: steps may run actions on other nodes, growing both lists.
    for (std::size_t e = 0; e < m_elements.size(); ++e) {
        // Elements are heap objects owned by the list, so this pointer stays valid when a step
        // adds a target and the list grows.
        Element* element = m_elements[e].get();
        if (element->dead || element->paused) continue;
        for (std::size_t i = 0; i < element->actions.size(); ++i) {
            // Held over its step.
            const RefPtr<Action> action = element->actions[i].action;
            if (!action || element->actions[i].addedInTick == m_tickIndex) continue;
            action->step(dt);
            // The step may have stopped this action, every action of the target, or paused it.
            bool stillHere = !element->dead && i < element->actions.size() &&
                             element->actions[i].action == action;
            // Comparing the slot with the held action keeps one that was already stopped during
            // its step from being stopped again.
            if (stillHere && action->isDone()) stopAndDrop(*element, i);
            // A target paused by one of its actions gets no further steps this frame, not even for
            // the actions behind it.
            if (element->dead || element->paused) break;
        }
    }
    m_ticking = false;
    // Runs only after both loops, since erasing slots or elements earlier would shift the indices
    // they use.
    if (m_needsCompact) compact();
}

void ActionManager::compact() {
    for (auto& element : m_elements) {
        if (element->needsCompact) {
            std::erase_if(element->actions, [](const Running& r) { return !r.action; });
            element->needsCompact = false;
        }
        // Dead elements must be left out: their node may have a newer element under the same key,
        // and erasing by target would unmap that one.
        if (!element->dead && element->actions.empty()) {
            element->dead = true;
            m_byTarget.erase(element->target);
        }
    }
    std::erase_if(m_elements, [](const std::unique_ptr<Element>& e) { return e->dead; });
    m_needsCompact = false;
}

}  // namespace engine
