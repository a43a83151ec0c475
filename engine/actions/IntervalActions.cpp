/*
 * Changes one node property each, following a common pattern: init() stores the goal,
 * startWithTarget() records the node's current value, and update() computes the new value from
 * that record and the progress. Because the value is not built up from frame to frame, uneven
 * frame times add no drift. The start value is read when the action starts, not when it is
 * created, so an action waiting in a sequence begins from wherever the node is by then.
 */
#include "engine/actions/IntervalActions.h"

#include <cmath>

namespace engine {

MoveTo* MoveTo::create(float duration, Vec2 position) {
    return createAutoreleased<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, Vec2 position) {
    m_end = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void MoveTo::update(float t) {
    // Always measured from the recorded start, so a position set by other code meanwhile is
    // overwritten at the next update, unlike in MoveBy.
    if (m_target) m_target->setPosition(m_start + (m_end - m_start) * t);
}

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    return createAutoreleased<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, Vec2 delta) {
    m_delta = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
    m_previous = m_start;
}

void MoveBy::update(float t) {
    if (!m_target) return;
    // A move by delta is relative: where something else put the node meanwhile (a finger on
    // the plane), it goes on from there. Left alone, the node moves exactly as start + delta * t.
    const Vec2 current = m_target->getPosition();
    // With start 0 and delta 100, the node is at 50 at half time. If something moves it to 70, the
    // start becomes 20, progress 0.6 gives 80 and the move ends at 120. Two of these moves on one
    // node add up in the same way.
    if (current != m_previous) m_start = m_start + (current - m_previous);
    m_previous = m_start + m_delta * t;
    m_target->setPosition(m_previous);
}

Blink* Blink::create(float duration, int blinks) {
    return createAutoreleased<Blink>(duration, blinks);
}

bool Blink::init(float duration, int blinks) {
    // At least one blink, as update() divides by this number.
    m_blinks = blinks > 0 ? blinks : 1;
    return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_originalVisible = target->isVisible();
}

void Blink::update(float t) {
    if (!m_target) return;
    // The end needs its own case: the remainder at 1 would fall at the start of a slice and leave
    // the node hidden.
    if (t >= 1.0f) {
        m_target->setVisible(m_originalVisible);
        return;
    }
    float slice = 1.0f / static_cast<float>(m_blinks);
    float within = std::fmod(t, slice);
    // With 2 blinks a slice is 0.5: progress 0.2 is in the hidden half, 0.3 in the shown half, and
    // 0.6 leaves 0.1, hidden again.
    m_target->setVisible(within > slice / 2);
}

void Blink::stop() {
    // Restored before the base class unbinds the target; stopping halfway through a hidden half
    // would otherwise leave the node invisible.
    if (m_target) m_target->setVisible(m_originalVisible);
    ActionInterval::stop();
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    return createAutoreleased<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, std::uint8_t opacity) {
    m_to = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!m_target) return;
    float value = static_cast<float>(m_from) + (static_cast<float>(m_to) - m_from) * t;
    // Rounded, not cut off: fading from 255 to 0 gives 127.5 at half time, which becomes 128.
    m_target->setOpacity(static_cast<std::uint8_t>(std::lround(value)));
}

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->init(duration, 0);
    action->autorelease();
    return action;
}

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    // Only the end value is fixed; the fade starts from the node's current opacity, so a node at
    // 128 goes from 128 to 255.
    action->init(duration, 255);
    action->autorelease();
    return action;
}

DelayTime* DelayTime::create(float duration) { return createAutoreleased<DelayTime>(duration); }

ScaleTo* ScaleTo::create(float duration, float scale) {
    return createAutoreleased<ScaleTo>(duration, scale);
}

bool ScaleTo::init(float duration, float scale) {
    m_to = scale;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_fromX = target->getScaleX();
    m_fromY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!m_target) return;
    // Each axis runs from its own start, so an unevenly scaled node ends up even: from 2 and 0.5
    // to 1, half time gives 1.5 and 0.75.
    m_target->setScaleX(m_fromX + (m_to - m_fromX) * t);
    m_target->setScaleY(m_fromY + (m_to - m_fromY) * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return createAutoreleased<RotateBy>(duration, degrees);
}

bool RotateBy::init(float duration, float degrees) {
    m_delta = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t) {
    // The sum is not wrapped: a start of 350 and a turn of 20 end at 370.
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}

}  // namespace engine
