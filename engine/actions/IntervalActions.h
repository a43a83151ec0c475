#pragma once

#include "engine/actions/Action.h"

namespace engine {

/// Moves a node to an absolute position over a duration.
class MoveTo : public ActionInterval {
public:
    /// An auto-released move to `position`.
    static MoveTo* create(float duration, Vec2 position);
    bool init(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 m_end;
    Vec2 m_start;
};

/// Moves a node by a vector relative to where it is when the action starts.
class MoveBy : public ActionInterval {
public:
    /// An auto-released move by `delta`.
    static MoveBy* create(float duration, Vec2 delta);
    bool init(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 m_delta;
    Vec2 m_start;
    // Where the action last put the node: a move made by someone else since then shifts the
    // rest of the way.
    Vec2 m_previous;
};

/// Blinks a node `blinks` times over a duration: each blink is a hidden then a shown half.
/// The node's visibility at the start is restored when the action ends or is stopped.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    bool init(float duration, int blinks);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    int m_blinks = 1;
    bool m_originalVisible = true;
};

/// Changes a node's opacity from its value at the start to a target value.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    bool init(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    std::uint8_t m_to = 0;
    std::uint8_t m_from = 255;
};

/// Fades a node out to opacity 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

/// Fades a node in to opacity 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

/// Waits; useful inside sequences.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    void update(float) override {}
};

/// Scales a node to a target scale on both axes.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    bool init(float duration, float scale);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_to = 1;
    float m_fromX = 1;
    float m_fromY = 1;
};

/// Turns a node by an angle, clockwise degrees.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_delta = 0;
    float m_start = 0;
};

}  // namespace engine
