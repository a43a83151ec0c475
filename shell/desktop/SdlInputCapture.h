#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "Recording.h"
#include "engine/backends/sdl/DesktopFinger.h"
#include "engine/backends/sdl/SdlSteering.h"

union SDL_Event;

namespace engine {
class SdlPlatform;
}

namespace wingfire {

/// Takes the mouse and the window's life-cycle events away from the SDL platform and hands
/// them to the shell as inputs, so that a recording sees every one of them and a replay or the
/// autopilot can keep a person's hand out of the game. The mouse acts as the one finger exactly
/// as the platform would make it act (kept inside the frame), and so do the keys' and
/// gamepads' steering finger; minimising and restoring the window are the background and
/// foreground calls. Installed while it lives; one at a time, main thread only.
class SdlInputCapture {
public:
    /// Captures the events of the platform's window (the platform must outlive this object).
    explicit SdlInputCapture(const engine::SdlPlatform& platform);
    ~SdlInputCapture();
    SdlInputCapture(const SdlInputCapture&) = delete;
    SdlInputCapture& operator=(const SdlInputCapture&) = delete;

    /// Pumps the window's events and returns the inputs they made since the last call, in order
    /// (their frame numbers are left for the caller to set).
    std::vector<autopilot::InputEvent> take();
    /// Where the steering finger goes down (see SdlPlatform::setSteeringOrigin); unset, the
    /// keys and gamepads do not steer.
    void setSteeringOrigin(std::function<std::optional<engine::Vec2>()> origin) {
        m_steeringOrigin = std::move(origin);
    }

private:
    static int filter(void* self, SDL_Event* event);
    bool handle(const SDL_Event& event);
    [[nodiscard]] engine::Vec2 toDesign(int x, int y) const;
    void push(autopilot::InputKind kind, engine::Vec2 point = {});
    void pushAll(const std::vector<engine::DesktopFinger::Touch>& touches);
    void steer();

    const engine::SdlPlatform& m_platform;
    std::vector<autopilot::InputEvent> m_events;
    bool m_background = false;
    std::function<std::optional<engine::Vec2>()> m_steeringOrigin;
    engine::SdlSteering m_steering;
    engine::DesktopFinger m_finger;
};

}  // namespace wingfire
