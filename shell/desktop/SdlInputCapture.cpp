#include "SdlInputCapture.h"

#include <SDL.h>

#include "engine/app/Director.h"
#include "engine/backends/sdl/SdlPlatform.h"

namespace wingfire {

using autopilot::InputKind;

SdlInputCapture::SdlInputCapture(const engine::SdlPlatform& platform) : m_platform(platform) {
    // SDL keeps this raw pointer until the destructor clears the filter, so the object must stay
    // at one address.
    SDL_SetEventFilter(&SdlInputCapture::filter, this);
}

SdlInputCapture::~SdlInputCapture() { SDL_SetEventFilter(nullptr, nullptr); }

int SdlInputCapture::filter(void* self, SDL_Event* event) {
    // Returning 0 keeps the event from the platform's own handling.
    return static_cast<SdlInputCapture*>(self)->handle(*event) ? 0 : 1;
}

engine::Vec2 SdlInputCapture::toDesign(int x, int y) const {
    return m_platform.windowToDesign(x, y);
}

void SdlInputCapture::pushAll(const std::vector<engine::DesktopFinger::Touch>& touches) {
    for (const engine::DesktopFinger::Touch& touch : touches) {
        push(autopilot::inputKindOf(touch.phase), touch.point);
    }
}

void SdlInputCapture::steer() {
    if (!m_steeringOrigin) return;
    const engine::Director& director = engine::Director::getInstance();
    pushAll(m_finger.steer(
        m_steering.getDirection(), director.getAnimationInterval(),
        [this] { return m_background ? std::nullopt : m_steeringOrigin(); },
        director.getWinSize()));
}

void SdlInputCapture::push(InputKind kind, engine::Vec2 point) {
    m_events.push_back({0, kind, point});
}

bool SdlInputCapture::handle(const SDL_Event& event) {
    // The keys and pads go on to the platform as well (its own commands, opening pads).
    m_steering.handle(event, m_background);
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONUP:
            pushAll(m_finger.handleMouse(
                event, [this](int x, int y) { return toDesign(x, y); }, m_background));
            return true;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_WILLENTERFOREGROUND:
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    if (!m_background) {
                        pushAll(m_finger.cancel());
                        m_background = true;
                        push(InputKind::Background);
                    }
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    if (m_background) {
                        m_background = false;
                        push(InputKind::Foreground);
                    }
                    return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The release may never arrive; a finger that cannot be lifted would hold
                    // a button or the plane for ever, and a key let go elsewhere steer on.
                    pushAll(m_finger.cancel());
                    m_steering.release();
                    // The game treats a focus loss as a trip to the background that ends at
                    // once (a running battle pauses), and a replay does the same with this pair.
                    if (!m_background) {
                        push(InputKind::Background);
                        push(InputKind::Foreground);
                    }
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
    if (event.type == SDL_APP_WILLENTERBACKGROUND && !m_background) {
        pushAll(m_finger.cancel());
        m_background = true;
        push(InputKind::Background);
    } else if (event.type == SDL_APP_WILLENTERFOREGROUND && m_background) {
        m_background = false;
        push(InputKind::Foreground);
    }
    return true;
}

std::vector<autopilot::InputEvent> SdlInputCapture::take() {
    SDL_PumpEvents();
    steer();
    std::vector<autopilot::InputEvent> events;
    events.swap(m_events);
    return events;
}

}  // namespace wingfire
