#pragma once

#include <optional>
#include <vector>

#include "engine/core/TouchPhase.h"
#include "engine/core/Types.h"

union SDL_Event;

namespace engine {

/// Which way the player steers with the keyboard and gamepads: the arrow keys and WASD, and each
/// game controller's left stick (with a dead zone) and d-pad. Only follows the events it is
/// given, so events pushed into SDL's queue steer as real ones do; opening the controllers is
/// the platform's.
class SdlSteering {
public:
    /// How far (of the stick's full travel, 32767) the left stick may rest off centre and still
    /// count as centred: worn sticks never rest at zero.
    static constexpr int kDeadZone = 8000;

    /// Takes a key, controller axis, button or removal event; true when it was one of those it
    /// follows (the caller may act on it too). While the window is in the background a key or
    /// button press is not taken (the platform and the input recording alike): it would steer
    /// on after the return. Releases and sticks still are, so nothing stays held.
    bool handle(const SDL_Event& event, bool inBackground);
    /// The direction in design axes (x to the right, y up), at most 1 long: keys give whole
    /// steps (a diagonal as long as a straight line), a stick part of one.
    [[nodiscard]] Vec2 getDirection() const;
    /// Forgets every held key and stick (the window lost the keyboard: the releases go
    /// elsewhere).
    void release();

private:
    struct Pad {
        int id = 0;  // SDL_JoystickID
        float x = 0, y = 0;
        unsigned dpad = 0;
    };
    Pad& pad(int id);

    unsigned m_keys = 0;
    std::vector<Pad> m_pads;
};

/// A finger that steering moves: it goes down where steering starts (the plane), moves at a
/// steady speed in design units while a direction is held, and is lifted when none is, so the
/// game sees the touches a finger would make.
class SteeringFinger {
public:
    /// Design units per second at full deflection; the design width is fixed, so the speed is
    /// the same share of the screen at any frame size.
    static constexpr float kSpeed = 600.0f;

    /// One touch of the finger, in design units.
    struct Touch {
        TouchPhase phase;
        Vec2 point;
        bool operator==(const Touch&) const = default;
    };

    /// One frame of `seconds`: a finger down where `origin` is when a direction starts, moved
    /// along it (kept inside `bounds`, from the origin), lifted when the direction is let go, and
    /// cancelled when there is nothing to steer (`origin` empty).
    std::vector<Touch> advance(Vec2 direction, double seconds, std::optional<Vec2> origin,
                               Size bounds);
    /// Forgets the finger without a touch (another pointer has taken over).
    void lift() { m_down = false; }
    /// Whether the finger is down.
    [[nodiscard]] bool isDown() const { return m_down; }
    /// Where the finger is (or was last).
    [[nodiscard]] Vec2 getPoint() const { return m_point; }

private:
    bool m_down = false;
    Vec2 m_point;
};

/// `point` moved inside the rectangle from (0, 0) to `bounds`.
Vec2 clampToBounds(Vec2 point, Size bounds);

}  // namespace engine
