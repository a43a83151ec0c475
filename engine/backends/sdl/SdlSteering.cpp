/*
 * Keeps track of which keys, d-pad buttons and sticks are held, reads them as one direction, and
 * turns a direction into the touches of a moving finger. Events only change the held state;
 * getDirection() combines it when asked, so several events between two reads give one result. The
 * finger half uses nothing of SDL: advance() takes a direction, however it was made, and remembers
 * just whether the finger is down and where.
 */
#include "engine/backends/sdl/SdlSteering.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// One bit each, all below 16, so a set fits in four bits and a second set can sit four places
// higher.
enum Direction : unsigned { kLeft = 1, kRight = 2, kUp = 4, kDown = 8 };

// The arrow keys and WASD each own their bits, so letting go of one set leaves the other held.
unsigned keyBit(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
            return kLeft;
        case SDLK_RIGHT:
            return kRight;
        case SDLK_UP:
            return kUp;
        case SDLK_DOWN:
            return kDown;
        case SDLK_a:
            return kLeft << 4;
        case SDLK_d:
            return kRight << 4;
        case SDLK_w:
            return kUp << 4;
        case SDLK_s:
            return kDown << 4;
        default:
            return 0;
    }
}

unsigned dpadBit(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return kLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return kRight;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return kUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return kDown;
        default:
            return 0;
    }
}

// Opposite bits cancel: left and right together give x = 0.
Vec2 stepOf(unsigned bits) {
    const auto on = [bits](unsigned bit) { return (bits & bit) != 0 ? 1.0f : 0.0f; };
    return {on(kRight) - on(kLeft), on(kUp) - on(kDown)};
}

}  // namespace

// Finds the pad's entry or adds a centred one. The reference points into m_pads, so it holds only
// until a pad is added or removed.
SdlSteering::Pad& SdlSteering::pad(int id) {
    for (Pad& known : m_pads) {
        if (known.id == id) return known;
    }
    m_pads.push_back({id, 0, 0, 0});
    return m_pads.back();
}

bool SdlSteering::handle(const SDL_Event& event, bool inBackground) {
    if (inBackground && (event.type == SDL_KEYDOWN || event.type == SDL_CONTROLLERBUTTONDOWN)) {
        return false;
    }
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const unsigned bit = keyBit(event.key.keysym.sym);
            if (bit == 0) return false;
            if (event.type == SDL_KEYDOWN) {
                m_keys |= bit;
            } else {
                m_keys &= ~bit;
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            // SDL's axis runs from -32768 to 32767, so the far negative end lands just past -1 and
            // needs the clamps below.
            const float value = static_cast<float>(event.caxis.value) / 32767.0f;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                pad(event.caxis.which).x = std::clamp(value, -1.0f, 1.0f);
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                // The stick's y grows downwards; the design's upwards.
                pad(event.caxis.which).y = std::clamp(-value, -1.0f, 1.0f);
            } else {
                return false;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const unsigned bit = dpadBit(event.cbutton.button);
            if (bit == 0) return false;
            Pad& held = pad(event.cbutton.which);
            if (event.type == SDL_CONTROLLERBUTTONDOWN) {
                held.dpad |= bit;
            } else {
                held.dpad &= ~bit;
            }
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            // The entry goes with its last stick and d-pad state, which would otherwise keep
            // steering.
            std::erase_if(m_pads,
                          [&](const Pad& known) { return known.id == event.cdevice.which; });
            return true;
        default:
            return false;
    }
}

Vec2 SdlSteering::getDirection() const {
    // Shifting brings the WASD bits onto the arrows' places: D is 32, and 32 >> 4 is 2, kRight. D
    // and the right arrow together still give one step.
    Vec2 direction = stepOf(m_keys | (m_keys >> 4));
    constexpr float kDead = static_cast<float>(kDeadZone) / 32767.0f;
    for (const Pad& held : m_pads) {
        // A round dead zone, and the travel past it stretched to the whole range, so that the
        // stick reaches full speed and a slight push gives a slow one.
        const Vec2 stick{held.x, held.y};
        const float length = stick.length();
        if (length > kDead) {
            // The dead zone is about 0.244, so a stick at 0.622 gives 0.378 / 0.756, or half
            // speed. A stick pushed into a corner can be longer than 1, hence the min.
            const float scaled = std::min(1.0f, (length - kDead) / (1.0f - kDead));
            direction += stick * (scaled / length);
        }
        direction += stepOf(held.dpad);
    }
    const float length = direction.length();
    // Keys and pads add up, so the sum is cut to length 1; shorter ones keep their length and so
    // their slower speed.
    return length > 1.0f ? direction / length : direction;
}

void SdlSteering::release() {
    m_keys = 0;
    for (Pad& held : m_pads) held = {held.id, 0, 0, 0};
}

Vec2 clampToBounds(Vec2 point, Size bounds) {
    // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow.
    return {std::clamp(point.x, 0.0f, std::max(0.0f, bounds.width)),
            std::clamp(point.y, 0.0f, std::max(0.0f, bounds.height))};
}

std::vector<SteeringFinger::Touch> SteeringFinger::advance(Vec2 direction, double seconds,
                                                           std::optional<Vec2> origin,
                                                           Size bounds) {
    std::vector<Touch> touches;
    if (!origin) {
        if (m_down) touches.push_back({TouchPhase::Cancelled, m_point});
        m_down = false;
        return touches;
    }
    if (direction == Vec2{}) {
        if (m_down) touches.push_back({TouchPhase::Ended, m_point});
        m_down = false;
        return touches;
    }
    if (!m_down) {
        m_down = true;
        // The frame that starts a touch reports Began at the origin and then Moved one step on.
        m_point = clampToBounds(*origin, bounds);
        touches.push_back({TouchPhase::Began, m_point});
    }
    // At full deflection a frame of 1/60 s moves 10 units. At an edge the point stays put, yet
    // Moved is still reported.
    m_point = clampToBounds(m_point + direction * (kSpeed * static_cast<float>(seconds)), bounds);
    touches.push_back({TouchPhase::Moved, m_point});
    return touches;
}

}  // namespace engine
