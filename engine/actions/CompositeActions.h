#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/RefPtr.h"

namespace engine {

/// Runs finite actions one after the other. Time left over when one ends goes to the next, so
/// a sequence lasts exactly the sum of its parts. A part that stops the sequence (a call-back
/// that removes the node, say) ends it at once.
class Sequence : public ActionInterval {
public:
    /// An auto-released sequence of the non-null actions, in order.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    void stop() override;

private:
    // Runs the parts up to `now` seconds from the start of the sequence.
    void advanceTo(double now);

    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<double> m_startTimes;
    std::size_t m_current = 0;
    bool m_currentStarted = false;
};

/// Runs a finite action again and again, never done. Leftover time of one pass starts the next.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    [[nodiscard]] bool isDone() const override { return false; }
    /// The repeated action.
    [[nodiscard]] ActionInterval* getInnerAction() const { return m_inner.get(); }

private:
    RefPtr<ActionInterval> m_inner;
};

/// Calls a function once, with no argument.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    bool init(std::function<void()> function);
    void update(float t) override;

private:
    std::function<void()> m_function;
};

/// Calls a function once with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    bool init(std::function<void(Node*)> function);
    void update(float t) override;

private:
    std::function<void(Node*)> m_function;
};

}  // namespace engine
