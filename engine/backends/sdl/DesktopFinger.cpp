/*
 * Turns mouse events and steering into one stream of touches, returned to the caller in the order
 * they must be dispatched. The button flag and the steered finger share the state: a press lifts
 * the steered finger, and steering yields nothing while the button is held, so the two are not
 * down together.
 */
#include "engine/backends/sdl/DesktopFinger.h"

#include <SDL.h>

namespace engine {

std::vector<DesktopFinger::Touch> DesktopFinger::handleMouse(const SDL_Event& event,
                                                             const ToDesign& toDesign,
                                                             bool inBackground) {
    std::vector<Touch> touches;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT || inBackground) break;
            // The mouse takes over from the keys' finger: one finger at a time.
            if (m_steered.isDown()) {
                m_steered.lift();
                touches.push_back({TouchPhase::Cancelled, m_steered.getPoint()});
            }
            // A press still open here is closed at its last known point, so each mouse Began is
            // preceded by the end of the one before.
            if (m_buttonDown) touches.push_back({TouchPhase::Ended, m_last});
            m_buttonDown = true;
            m_last = toDesign(event.button.x, event.button.y);
            touches.push_back({TouchPhase::Began, m_last});
            break;
        case SDL_MOUSEMOTION:
            if (!m_buttonDown || !(event.motion.state & SDL_BUTTON_LMASK)) break;
            m_last = toDesign(event.motion.x, event.motion.y);
            touches.push_back({TouchPhase::Moved, m_last});
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || !m_buttonDown) break;
            m_buttonDown = false;
            m_last = toDesign(event.button.x, event.button.y);
            touches.push_back({TouchPhase::Ended, m_last});
            break;
        default:
            break;
    }
    return touches;
}

std::vector<DesktopFinger::Touch> DesktopFinger::steer(
    Vec2 direction, double seconds, const std::function<std::optional<Vec2>()>& origin,
    Size bounds) {
    if (m_buttonDown) return {};
    return m_steered.advance(direction, seconds, origin(), bounds);
}

std::vector<DesktopFinger::Touch> DesktopFinger::cancel() {
    std::vector<Touch> touches;
    if (m_steered.isDown()) {
        m_steered.lift();
        touches.push_back({TouchPhase::Cancelled, m_steered.getPoint()});
    }
    // Clearing the flag makes handleMouse() ignore the motion and release that may still follow,
    // so a cancelled press gets no Ended as well; only a new press starts touches again.
    if (m_buttonDown) {
        m_buttonDown = false;
        touches.push_back({TouchPhase::Cancelled, m_last});
    }
    return touches;
}

}  // namespace engine
