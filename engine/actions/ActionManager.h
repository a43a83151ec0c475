#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

/// Steps every running action once per frame, targets in the order they first got an action
/// and each target's actions in the order they were run. An action run during a frame makes
/// its first step in the next frame; one that finishes is stopped and released. Actions of a
/// paused target (a node off the stage, or paused) stand still.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Starts `action` on `target` and retains it. `paused` applies if the target is new.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(const Node* target);
    /// Stops and releases every action of every target.
    void removeAllActions();
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    /// The first running action of the target with the tag, or null; the manager owns it.
    [[nodiscard]] Action* getActionByTag(int tag, const Node* target) const;
    [[nodiscard]] std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    /// Advances every action by `dt` seconds.
    void update(float dt);
    /// Number of running actions of every target.
    [[nodiscard]] std::size_t getActionCount() const;
    /// The number of updates begun so far. Something that steps itself in step with the actions
    /// does as an action run now would: first in the update after this number.
    [[nodiscard]] std::uint64_t getTickIndex() const { return m_tickIndex; }

private:
    struct Element;
    struct Running;
    Element* find(const Node* target) const;
    void stopAndDrop(Element& element, std::size_t index);
    void compact();

    std::vector<std::unique_ptr<Element>> m_elements;
    std::unordered_map<const Node*, Element*> m_byTarget;
    std::uint64_t m_tickIndex = 0;
    std::size_t m_actionCount = 0;
    bool m_ticking = false;
    bool m_needsCompact = false;
};

}  // namespace engine
