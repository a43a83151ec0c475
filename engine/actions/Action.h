#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

/// Something that changes a node over time. Run it with Node::runAction, which hands it to the
/// action manager; the manager steps it every frame and releases it when it is done or stopped.
class Action : public Ref {
public:
    /// Binds the action to its node and resets its progress.
    virtual void startWithTarget(Node* target);
    /// Unbinds the action; the manager calls it when the action ends or is stopped.
    virtual void stop();
    /// Advances by `dt` seconds.
    virtual void step(float dt) = 0;
    /// Whether the action has finished.
    [[nodiscard]] virtual bool isDone() const;
    /// The node being changed, or null when not running.
    [[nodiscard]] Node* getTarget() const { return m_target; }
    [[nodiscard]] int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Node* m_target = nullptr;
    int m_tag = kInvalidTag;
};

/// An action with a duration; `update(t)` receives the progress 0..1.
class FiniteTimeAction : public Action {
public:
    [[nodiscard]] float getDuration() const { return m_duration; }
    /// Applies the progress `t` (0 start, 1 end).
    virtual void update(float t) = 0;

protected:
    float m_duration = 0;
};

/// A finite action spread over its duration.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    [[nodiscard]] bool isDone() const override;
    /// Seconds since the start.
    [[nodiscard]] float getElapsed() const { return static_cast<float>(m_elapsed); }

protected:
    bool initWithDuration(float duration);
    double m_elapsed = 0;
};

/// An action that happens at once, in its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    [[nodiscard]] bool isDone() const override { return m_done; }

protected:
    bool m_done = false;
};

}  // namespace engine
