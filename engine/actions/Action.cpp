/*
 * Turns time into progress for actions: an interval adds up each dt and passes update() its
 * elapsed fraction, while an instant passes 1 straight away.
 */
#include "engine/actions/Action.h"

#include <algorithm>

#include "engine/core/Clock.h"

namespace engine {

void Action::startWithTarget(Node* target) { m_target = target; }

void Action::stop() { m_target = nullptr; }

bool Action::isDone() const { return true; }

bool ActionInterval::initWithDuration(float duration) {
    m_duration = std::max(0.0f, duration);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0;
}

void ActionInterval::step(float dt) {
    m_elapsed += dt;
    // A zero duration skips the division; 3 s into a 2 s action gives 1.5, capped at 1.
    float t = m_duration <= 0 ? 1.0f : static_cast<float>(std::min(1.0, m_elapsed / m_duration));
    // Same test as isDone(), so an interval that finishes here has had update(1).
    if (hasReached(m_elapsed, m_duration)) t = 1.0f;
    update(t);
}

bool ActionInterval::isDone() const { return hasReached(m_elapsed, m_duration); }

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Rearms the action for another run.
    m_done = false;
}

void ActionInstant::step(float) {
    m_done = true;
    update(1.0f);
}

}  // namespace engine
