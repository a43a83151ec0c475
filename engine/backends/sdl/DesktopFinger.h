#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/backends/sdl/SdlSteering.h"
#include "engine/core/Types.h"

union SDL_Event;

namespace engine {

/// The desktop's one finger: the mouse's left button, or the finger the keys and gamepads steer
/// (SteeringFinger), one at a time. Says the touches that events and steering make, in design
/// units; the platform dispatches them and a recording captures them, so both see the same.
class DesktopFinger {
public:
    using Touch = SteeringFinger::Touch;
    /// A window point in pixels, in design units.
    using ToDesign = std::function<Vec2(int x, int y)>;

    /// The touches of a mouse event: a left press (none in the background) cancels the keys'
    /// finger, ends a press whose release never came and begins; a motion with the left button
    /// held moves; the left release ends. Other events make none.
    std::vector<Touch> handleMouse(const SDL_Event& event, const ToDesign& toDesign,
                                   bool inBackground);
    /// One frame of steering (SteeringFinger::advance), none while the button is held; `origin`
    /// is asked only then.
    std::vector<Touch> steer(Vec2 direction, double seconds,
                             const std::function<std::optional<Vec2>()>& origin, Size bounds);
    /// Cancels the finger that is down, if one is (the app went to the background, the window
    /// lost the focus, a quit).
    std::vector<Touch> cancel();

private:
    SteeringFinger m_steered;
    bool m_buttonDown = false;
    Vec2 m_last;
};

}  // namespace engine
