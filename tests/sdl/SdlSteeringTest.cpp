// Which way the keys and gamepads steer, and the desktop's one finger, from SDL events alone (no
// window needed).

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/backends/sdl/DesktopFinger.h"
#include "engine/backends/sdl/SdlSteering.h"

namespace engine::test {
namespace {

// Builds SDL events by hand and checks the directions and touches that come back, so the results
// depend only on event contents, call order and the times passed in. Key, stick and d-pad events
// go into SdlSteering, which merges them into one direction. SteeringFinger turns a direction, an
// elapsed time and an origin into touches, and DesktopFinger shares a single finger between that
// and the mouse. The finger tests carry one object from start to end, so each step expects the
// position the step before it left.
SDL_Event key(SDL_Keycode sym, bool down) {
    SDL_Event event{};
    // Press and release differ only in the event type here; the state field stays zero.
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = sym;
    return event;
}

// A stick's value is positive to the right and downwards, so pushing down gives direction y -1.
SDL_Event axis(int pad, Uint8 which, Sint16 value) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.which = pad;
    event.caxis.axis = which;
    event.caxis.value = value;
    return event;
}

SDL_Event dpad(int pad, Uint8 button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    event.cbutton.which = pad;
    event.cbutton.button = button;
    return event;
}

// On removal SDL gives the instance id in cdevice.which, the same id axis events carry, so
// removed(3) matches axis(3, ...).
SDL_Event removed(int pad) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERDEVICEREMOVED;
    event.cdevice.which = pad;
    return event;
}

TEST(SdlSteeringTest, DirectionsFromKeysAndSticks) {
    // One over the square root of two: a diagonal with both parts this long has length 1.
    const float half = 0.70710678f;
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        Vec2 direction;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {0, 0}},
        {"right arrow", {key(SDLK_RIGHT, true)}, {1, 0}},
        {"W is up", {key(SDLK_w, true)}, {0, 1}},
        {"a diagonal is one step long", {key(SDLK_a, true), key(SDLK_DOWN, true)}, {-half, -half}},
        {"left and right cancel", {key(SDLK_LEFT, true), key(SDLK_d, true)}, {0, 0}},
        {"arrow and its WASD twin: letting one go keeps the other",
         {key(SDLK_UP, true), key(SDLK_w, true), key(SDLK_UP, false)},
         {0, 1}},
        {"a key let go", {key(SDLK_s, true), key(SDLK_s, false)}, {0, 0}},
        {"other keys", {key(SDLK_m, true), key(SDLK_p, true)}, {0, 0}},
        {"a stick in its dead zone", {axis(3, SDL_CONTROLLER_AXIS_LEFTX, 7000)}, {0, 0}},
        {"a stick pushed right", {axis(3, SDL_CONTROLLER_AXIS_LEFTX, 32767)}, {1, 0}},
        {"a stick pushed down reads down", {axis(3, SDL_CONTROLLER_AXIS_LEFTY, 32767)}, {0, -1}},
        {"a stick pulled out", {axis(3, SDL_CONTROLLER_AXIS_LEFTX, 32767), removed(3)}, {0, 0}},
        {"a stick and a key add up to one step",
         {axis(3, SDL_CONTROLLER_AXIS_LEFTX, 32767), key(SDLK_UP, true)},
         {half, half}},
        {"the right stick does not steer", {axis(3, SDL_CONTROLLER_AXIS_RIGHTX, 32767)}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, since keys and sticks still held would carry over into the
        // next.
        SdlSteering steering;
        for (const SDL_Event& event : c.events) steering.handle(event, false);
        EXPECT_NEAR(steering.getDirection().x, c.direction.x, 1e-4);
        EXPECT_NEAR(steering.getDirection().y, c.direction.y, 1e-4);
    }
}

// One rule for the platform and the input recording: a press made while the window is in the
// background would steer on after the return, so it is not taken; a release still is.
TEST(SdlSteeringTest, PressesInTheBackgroundAreNotTakenReleasesAre) {
    SdlSteering steering;
    steering.handle(key(SDLK_RIGHT, true), false);
    steering.handle(dpad(2, SDL_CONTROLLER_BUTTON_DPAD_UP, true), false);
    EXPECT_NEAR(steering.getDirection().x, 0.70710678f, 1e-4);
    EXPECT_NEAR(steering.getDirection().y, 0.70710678f, 1e-4);

    // The second argument says the window is in the background. If these releases were dropped,
    // the direction would stay up and right for good.
    EXPECT_TRUE(steering.handle(key(SDLK_RIGHT, false), true));
    EXPECT_TRUE(steering.handle(dpad(2, SDL_CONTROLLER_BUTTON_DPAD_UP, false), true));
    // A press that is not taken returns false and leaves no trace, so the direction below is
    // exactly zero.
    EXPECT_FALSE(steering.handle(key(SDLK_LEFT, true), true));
    EXPECT_FALSE(steering.handle(dpad(2, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true), true));
    EXPECT_EQ(steering.getDirection().x, 0.0f);
    EXPECT_EQ(steering.getDirection().y, 0.0f);

    // Back in front, presses steer again.
    steering.handle(dpad(2, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true), false);
    EXPECT_NEAR(steering.getDirection().y, -1.0f, 1e-4);
}

TEST(SdlSteeringTest, HalfwayPastTheDeadZoneIsHalfSpeedAndReleaseForgetsAll) {
    SdlSteering steering;
    // Speed is measured from the edge of the dead zone, not from the stick's centre, so the
    // midpoint between that edge and full push gives 0.5.
    const auto middle = static_cast<Sint16>((SdlSteering::kDeadZone + 32767) / 2);
    steering.handle(axis(1, SDL_CONTROLLER_AXIS_LEFTX, middle), false);
    EXPECT_NEAR(steering.getDirection().x, 0.5f, 1e-3);
    // Stick and key pull opposite ways, so forgetting only one of them would leave a direction.
    steering.handle(key(SDLK_LEFT, true), false);
    steering.release();
    EXPECT_EQ(steering.getDirection(), Vec2{});
}

TEST(SteeringFingerTest, DownOnTheOriginMovedInsideTheBoundsAndLifted) {
    using Phase = TouchPhase;
    SteeringFinger finger;
    const Size bounds{640, 960};
    EXPECT_TRUE(finger.advance({}, 0.1, Vec2{100, 100}, bounds).empty());
    // The finger goes down and moves within one call: 0.1 seconds at 600 units a second takes x
    // from 100 to 160.
    EXPECT_EQ(finger.advance({1, 0}, 0.1, Vec2{100, 100}, bounds),
              (std::vector<SteeringFinger::Touch>{{Phase::Began, {100, 100}},
                                                  {Phase::Moved, {160, 100}}}));
    // The origin counts only when the finger goes down; the plane follows the finger after.
    EXPECT_EQ(finger.advance({0, -1}, 0.5, Vec2{500, 500}, bounds),
              (std::vector<SteeringFinger::Touch>{{Phase::Moved, {160, 0}}}));
    // No direction lifts the finger where it last was, not at the origin passed in.
    EXPECT_EQ(finger.advance({}, 0.1, Vec2{500, 500}, bounds),
              (std::vector<SteeringFinger::Touch>{{Phase::Ended, {160, 0}}}));
    // An origin off the screen is brought onto it; nothing to steer cancels the finger.
    EXPECT_EQ(finger.advance({1, 0}, 0, Vec2{-50, 2000}, bounds).front(),
              (SteeringFinger::Touch{Phase::Began, {0, 960}}));
    // Without an origin the finger is cancelled where it is, even though a direction is still
    // held.
    EXPECT_EQ(finger.advance({1, 0}, 0.1, std::nullopt, bounds),
              (std::vector<SteeringFinger::Touch>{{Phase::Cancelled, {0, 960}}}));
    EXPECT_FALSE(finger.isDown());
    EXPECT_TRUE(finger.advance({1, 0}, 0.1, std::nullopt, bounds).empty());
}

// For a motion event, button says what is held during the move: left by default, anything else
// means no button.
SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.state = button == SDL_BUTTON_LEFT ? SDL_BUTTON_LMASK : 0;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
    }
    return event;
}

// The platform dispatches these touches and a recording captures them, so both follow one rule.
TEST(DesktopFingerTest, TheMouseAndTheSteeredFingerTakeTurnsAsOneFinger) {
    using Phase = TouchPhase;
    using Touches = std::vector<DesktopFinger::Touch>;
    DesktopFinger finger;
    // Window y runs down and design y runs up, so window (10, 20) becomes (10, 80) at a height of
    // 100.
    const auto toDesign = [](int x, int y) { return Vec2(static_cast<float>(x), 100.0f - y); };
    const auto plane = [] { return std::optional<Vec2>(Vec2{50, 50}); };
    const Size bounds{200, 100};

    EXPECT_EQ(finger.steer({1, 0}, 0.01, plane, bounds),
              (Touches{{Phase::Began, {50, 50}}, {Phase::Moved, {56, 50}}}));
    // A press takes over from the steered finger; while the button is held nothing steers.
    EXPECT_EQ(finger.handleMouse(mouse(SDL_MOUSEBUTTONDOWN, 10, 20), toDesign, false),
              (Touches{{Phase::Cancelled, {56, 50}}, {Phase::Began, {10, 80}}}));
    EXPECT_TRUE(finger.steer({1, 0}, 0.01, plane, bounds).empty());
    EXPECT_EQ(finger.handleMouse(mouse(SDL_MOUSEMOTION, 30, 40), toDesign, false),
              (Touches{{Phase::Moved, {30, 60}}}));
    // A move without the button held is ignored, so the finger stays at (30, 60), where the next
    // press ends it.
    EXPECT_TRUE(finger.handleMouse(mouse(SDL_MOUSEMOTION, 31, 40, 0), toDesign, false).empty());
    // A press whose release never came ends before the next begins.
    EXPECT_EQ(finger.handleMouse(mouse(SDL_MOUSEBUTTONDOWN, 5, 5), toDesign, false),
              (Touches{{Phase::Ended, {30, 60}}, {Phase::Began, {5, 95}}}));
    // Releasing another button must not lift the finger the left one holds down.
    EXPECT_TRUE(
        finger.handleMouse(mouse(SDL_MOUSEBUTTONUP, 6, 6, SDL_BUTTON_RIGHT), toDesign, false)
            .empty());
    // The touch ends at the release's own position, with no Moved before it.
    EXPECT_EQ(finger.handleMouse(mouse(SDL_MOUSEBUTTONUP, 6, 6), toDesign, false),
              (Touches{{Phase::Ended, {6, 94}}}));
    EXPECT_TRUE(finger.handleMouse(mouse(SDL_MOUSEBUTTONUP, 6, 6), toDesign, false).empty());
    // In the background a press touches nothing.
    EXPECT_TRUE(finger.handleMouse(mouse(SDL_MOUSEBUTTONDOWN, 5, 5), toDesign, true).empty());

    // A cancel lifts whichever is down, once.
    EXPECT_EQ(finger.handleMouse(mouse(SDL_MOUSEBUTTONDOWN, 7, 7), toDesign, false),
              (Touches{{Phase::Began, {7, 93}}}));
    EXPECT_EQ(finger.cancel(), (Touches{{Phase::Cancelled, {7, 93}}}));
    EXPECT_TRUE(finger.cancel().empty());
    // The button was never released, yet steering starts again: the cancel also ended the mouse's
    // hold.
    EXPECT_EQ(finger.steer({0, 1}, 0.01, plane, bounds).front(),
              (DesktopFinger::Touch{Phase::Began, {50, 50}}));
    // The steer above also moved the finger 6 units up, from 50 to 56, before this cancel.
    EXPECT_EQ(finger.cancel(), (Touches{{Phase::Cancelled, {50, 56}}}));
    EXPECT_TRUE(finger.steer({}, 0.01, plane, bounds).empty());
}

}  // namespace
}  // namespace engine::test
