/*
 * Builds larger actions out of smaller ones and wraps functions as actions. A sequence turns its
 * time or progress into seconds from its start and runs its parts up to that moment; a repeat
 * restarts its inner action whenever that is done. Both stop the part they are running when they
 * are stopped themselves, and both check their target after running a part, since a null target
 * means that the part has led to their being stopped.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>

#include "engine/core/Clock.h"

namespace engine {

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    double total = 0;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        m_actions.emplace_back(action);
        // Durations 1, 0 and 2 give start times 0, 1 and 1 and a total of 3.
        m_startTimes.push_back(total);
        total += action->getDuration();
    }
    return initWithDuration(static_cast<float>(total));
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::step(float dt) {
    // Stepped by the manager or a repeat: the double-precision clock gives the time, so long
    // sequences keep their part boundaries exact.
    m_elapsed += dt;
    advanceTo(hasReached(m_elapsed, m_duration) ? m_duration : m_elapsed);
}

void Sequence::update(float t) {
    // Driven by an enclosing sequence, which hands over only the progress.
    advanceTo(t >= 1.0f ? m_duration : static_cast<double>(std::max(0.0f, t)) * m_duration);
}

void Sequence::advanceTo(double now) {
    // Keep this sequence alive while parts run: a call-back may stop it and drop the manager's
    // reference.
    RefPtr<Sequence> self(this);
    // One call may finish several parts. With parts of 1 and 2 seconds and now at 1.5, the first
    // gets progress 1 and is stopped, then the second is started and gets 0.25.
    while (m_current < m_actions.size() && m_target) {
        FiniteTimeAction* action = m_actions[m_current].get();
        if (!m_currentStarted) {
            action->startWithTarget(m_target);
            m_currentStarted = true;
        }
        double start = m_startTimes[m_current];
        double duration = action->getDuration();
        double end = start + duration;
        bool reaches = hasReached(now, end);
        // A part without length, such as a function call, would divide by zero.
        float local = duration <= 0 ? 1.0f : static_cast<float>((now - start) / duration);
        action->update(reaches ? 1.0f : std::max(0.0f, local));
        if (!m_target) return;  // stopped by the part that just ran
        if (!reaches) return;
        action->stop();
        ++m_current;
        m_currentStarted = false;
    }
}

void Sequence::stop() {
    // Only a started part is stopped; the parts before it were stopped in advanceTo as they ended.
    if (m_current < m_actions.size() && m_currentStarted) m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createAutoreleased<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    m_inner = action;
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    // The inner action may run code that drops the last other reference to this repeat.
    RefPtr<RepeatForever> self(this);
    m_inner->step(dt);
    // A zero-length inner action would spin; it simply restarts once per frame.
    int guard = 0;
    while (m_target && m_inner->isDone() && guard++ < 1000) {
        // An inner action of 1 second that has reached 1.3 is restarted and stepped by the
        // remaining 0.3, so the passes do not drift against the clock.
        double leftover = m_inner->getElapsed() - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        if (leftover <= kTimeAllowance || m_inner->getDuration() <= 0) break;
        m_inner->step(static_cast<float>(leftover));
    }
}

void RepeatForever::stop() {
    m_inner->stop();
    Action::stop();
}

CallFunc* CallFunc::create(std::function<void()> function) {
    return createAutoreleased<CallFunc>(std::move(function));
}

bool CallFunc::init(std::function<void()> function) {
    m_function = std::move(function);
    return true;
}

void CallFunc::update(float) {
    if (m_function) m_function();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return createAutoreleased<CallFuncN>(std::move(function));
}

bool CallFuncN::init(std::function<void(Node*)> function) {
    m_function = std::move(function);
    return true;
}

void CallFuncN::update(float) {
    if (m_function && m_target) m_function(m_target);
}

}  // namespace engine
