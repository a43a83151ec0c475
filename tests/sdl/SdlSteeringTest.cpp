// Which way the keys and gamepads steer, from SDL events alone (no window needed).

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/backends/sdl/SdlSteering.h"

namespace engine::test {
namespace {

SDL_Event key(SDL_Keycode sym, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = sym;
    return event;
}

SDL_Event axis(int pad, Uint8 which, Sint16 value) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.which = pad;
    event.caxis.axis = which;
    event.caxis.value = value;
    return event;
}

SDL_Event removed(int pad) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERDEVICEREMOVED;
    event.cdevice.which = pad;
    return event;
}

TEST(SdlSteeringTest, DirectionsFromKeysAndSticks) {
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
        SdlSteering steering;
        for (const SDL_Event& event : c.events) steering.handle(event);
        EXPECT_NEAR(steering.getDirection().x, c.direction.x, 1e-4);
        EXPECT_NEAR(steering.getDirection().y, c.direction.y, 1e-4);
    }
}

TEST(SdlSteeringTest, HalfwayPastTheDeadZoneIsHalfSpeedAndReleaseForgetsAll) {
    SdlSteering steering;
    const auto middle = static_cast<Sint16>((SdlSteering::kDeadZone + 32767) / 2);
    steering.handle(axis(1, SDL_CONTROLLER_AXIS_LEFTX, middle));
    EXPECT_NEAR(steering.getDirection().x, 0.5f, 1e-3);
    steering.handle(key(SDLK_LEFT, true));
    steering.release();
    EXPECT_EQ(steering.getDirection(), Vec2{});
}

TEST(SteeringFingerTest, DownOnTheOriginMovedInsideTheBoundsAndLifted) {
    using Phase = TouchPhase;
    SteeringFinger finger;
    const Size bounds{640, 960};
    EXPECT_TRUE(finger.advance({}, 0.1, Vec2{100, 100}, bounds).empty());
    EXPECT_EQ(finger.advance({1, 0}, 0.1, Vec2{100, 100}, bounds),
              (std::vector<SteeringFinger::Touch>{{Phase::Began, {100, 100}},
                                                  {Phase::Moved, {160, 100}}}));
    // The origin counts only when the finger goes down; the plane follows the finger after.
    EXPECT_EQ(finger.advance({0, -1}, 0.5, Vec2{500, 500}, bounds),
              (std::vector<SteeringFinger::Touch>{{Phase::Moved, {160, 0}}}));
    EXPECT_EQ(finger.advance({}, 0.1, Vec2{500, 500}, bounds),
              (std::vector<SteeringFinger::Touch>{{Phase::Ended, {160, 0}}}));
    // An origin off the screen is brought onto it; nothing to steer cancels the finger.
    EXPECT_EQ(finger.advance({1, 0}, 0, Vec2{-50, 2000}, bounds).front(),
              (SteeringFinger::Touch{Phase::Began, {0, 960}}));
    EXPECT_EQ(finger.advance({1, 0}, 0.1, std::nullopt, bounds),
              (std::vector<SteeringFinger::Touch>{{Phase::Cancelled, {0, 960}}}));
    EXPECT_FALSE(finger.isDown());
    EXPECT_TRUE(finger.advance({1, 0}, 0.1, std::nullopt, bounds).empty());
}

}  // namespace
}  // namespace engine::test
