// The keys, gamepads, wheel and mouse of the window, sent through SDL's event queue. Fullscreen
// and gamepads need a real window, so these run under a display (the build runs them once more
// under Xvfb); without one they skip.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "SdlTestSupport.h"
#include "engine/app/Director.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/core/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"
#include "engine/scene/Scene.h"

namespace engine::test {
namespace {

void pushKey(SDL_Window* window, SDL_Keycode key, Uint16 modifiers = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(window);
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

void pushKeyUp(SDL_Window* window, SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(window);
    event.key.state = SDL_RELEASED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void pushMouse(SDL_Window* window, Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = SDL_GetWindowID(window);
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.windowID = SDL_GetWindowID(window);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

// What reached the touch dispatcher: 'b'egan, 'm'oved, 'e'nded, 'c'ancelled, and where.
struct SeenTouch {
    char phase;
    Vec2 point;
};

// One window for the whole suite: opening X again right after closing it fails now and then
// on a loaded machine, which is not what these tests are about.
class SdlKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') return;
        Director::getInstance().reset();
        SdlPlatformOptions options;
        options.frameSize = {180, 320};
        options.windowSize = {180, 320};
        s_platform = new SdlPlatform(options);
        if (!s_platform->install()) {
            s_error = s_platform->getError();
            TearDownTestSuite();
            return;
        }
        if (s_platform->isDrawingWithGl()) keepLoadedLibraries();
        Director::getInstance().runWithScene(Scene::create());
        s_platform->step();
    }
    static void TearDownTestSuite() {
        Director::getInstance().reset();
        AutoreleasePool::getInstance().drain();
        delete s_platform;
        s_platform = nullptr;
    }
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
        ASSERT_NE(s_platform, nullptr) << s_error;
        m_platform = s_platform;
        // The view and the interval outlive the suites before this one, which set their own:
        // these tests read touches in the frame's pixels at the default frame time.
        Director& director = Director::getInstance();
        director.getOpenGLView()->setDesignResolutionSize(180, 320, ResolutionPolicy::ShowAll);
        director.setAnimationInterval(1.0 / 60);
        m_platform->setKeyHook([this](KeyCommand command) { m_commands.push_back(command); });
    }
    void TearDown() override {
        if (m_platform == nullptr) return;
        m_platform->setKeyHook({});
        m_platform->setWheelHook({});
        m_platform->setSteeringOrigin({});
        if (m_listener != nullptr)
            Director::getInstance().getEventDispatcher().removeEventListener(m_listener);
    }

    // Keeps every touch the scene is offered.
    void watchTouches() {
        auto* listener = EventListenerTouchOneByOne::create();
        const auto keep = [this](char phase) {
            return [this, phase](Touch* touch, Event*) {
                m_touches.push_back({phase, touch->getLocation()});
            };
        };
        listener->onTouchBegan = [this](Touch* touch, Event*) {
            m_touches.push_back({'b', touch->getLocation()});
            return true;
        };
        listener->onTouchMoved = keep('m');
        listener->onTouchEnded = keep('e');
        listener->onTouchCancelled = keep('c');
        Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
            listener, Director::getInstance().getRunningScene());
        m_listener = listener;
    }
    [[nodiscard]] std::string phases() const {
        std::string out;
        for (const SeenTouch& touch : m_touches) out += touch.phase;
        return out;
    }

    // Lets the X server answer: a fullscreen change and the window's new size arrive over a
    // few frames, later on a busy machine. Runs frames until the window is (or is not)
    // fullscreen at the size that goes with it, for at most 5 s.
    void settle(bool fullscreen) {
        SDL_DisplayMode screen{};
        SDL_GetDesktopDisplayMode(0, &screen);
        for (int i = 0; i < 500; ++i) {
            m_platform->step();
            int w = 0, h = 0;
            SDL_GetWindowSize(m_platform->getWindow(), &w, &h);
            const bool screenSized = w == screen.w && h == screen.h;
            if (m_platform->isFullscreen() == fullscreen && screenSized == fullscreen) return;
            SDL_Delay(10);
        }
    }

    static inline SdlPlatform* s_platform = nullptr;
    static inline std::string s_error;
    SdlPlatform* m_platform = nullptr;
    std::vector<KeyCommand> m_commands;
    std::vector<SeenTouch> m_touches;
    EventListenerTouchOneByOne* m_listener = nullptr;
};

TEST_F(SdlKeysTest, EachKeyGivesItsCommandOnceAndRepeatsAreIgnored) {
    SDL_Window* window = m_platform->getWindow();
    pushKey(window, SDLK_ESCAPE);
    pushKey(window, SDLK_p);
    pushKey(window, SDLK_p, KMOD_NONE, 1);  // held down: the repeat does nothing
    pushKey(window, SDLK_m);
    pushKey(window, SDLK_m);
    pushKey(window, SDLK_a);
    pushKey(window, SDLK_RETURN);  // without Alt, Enter is no command
    m_platform->step();
    pushKeyUp(window, SDLK_a);
    m_platform->step();
    EXPECT_EQ(m_commands, (std::vector<KeyCommand>{KeyCommand::Back, KeyCommand::Pause,
                                                   KeyCommand::Mute, KeyCommand::Mute}));
}

TEST_F(SdlKeysTest, MTogglesTheMuteOfTheSound) {
    SdlAudio* audio = m_platform->getAudio();
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(audio->isMuted());
    pushKey(m_platform->getWindow(), SDLK_m);
    m_platform->step();
    EXPECT_TRUE(audio->isMuted());
    pushKey(m_platform->getWindow(), SDLK_m);
    m_platform->step();
    EXPECT_FALSE(audio->isMuted());
}

TEST_F(SdlKeysTest, F11AndAltEnterToggleFullscreenWithThePortraitFrameLetterboxed) {
    SDL_Window* window = m_platform->getWindow();
    pushKey(window, SDLK_F11);
    settle(true);
    ASSERT_TRUE(m_platform->isFullscreen());
    SDL_DisplayMode screen{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &screen), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, screen.w);
    EXPECT_EQ(h, screen.h);
    // The frame keeps its portrait shape, centred, with bars beside it.
    const PresentRect shown = m_platform->getRenderer()->getPresentRect();
    EXPECT_NEAR(static_cast<double>(shown.w) / shown.h, 180.0 / 320.0, 0.01);
    EXPECT_NEAR(shown.x + shown.w / 2.0, w / 2.0, 1.0);
    if (screen.w > screen.h) {
        EXPECT_EQ(shown.h, h);
    }

    pushKey(window, SDLK_RETURN, KMOD_LALT);
    settle(false);
    EXPECT_FALSE(m_platform->isFullscreen());
    pushKey(window, SDLK_KP_ENTER, KMOD_RALT);
    settle(true);
    EXPECT_TRUE(m_platform->isFullscreen());
    EXPECT_EQ(m_commands, (std::vector<KeyCommand>(3, KeyCommand::Fullscreen)));
}

TEST_F(SdlKeysTest, ArrowsAndWasdSteerAFingerFromTheOriginAtASteadySpeed) {
    watchTouches();
    SDL_Window* window = m_platform->getWindow();
    m_platform->setSteeringOrigin([] { return std::optional<Vec2>(Vec2{90, 100}); });
    const float stepLength =
        SteeringFinger::kSpeed * static_cast<float>(Director::getInstance().getAnimationInterval());
    pushKey(window, SDLK_RIGHT);
    m_platform->step();
    ASSERT_EQ(phases(), "bm");
    EXPECT_EQ(m_touches[0].point, (Vec2{90, 100})) << "the finger goes down on the plane";
    EXPECT_NEAR(m_touches[1].point.x, 90 + stepLength, 1e-3);
    EXPECT_NEAR(m_touches[1].point.y, 100, 1e-3);

    // A diagonal is as fast as a straight line: W (up) with the arrow still held.
    pushKey(window, SDLK_w);
    m_platform->step();
    ASSERT_EQ(phases(), "bmm");
    EXPECT_NEAR(m_touches[2].point.distance(m_touches[1].point), stepLength, 1e-3);
    EXPECT_GT(m_touches[2].point.y, m_touches[1].point.y) << "W is up the screen";

    // Letting go of both lifts the finger where it is.
    pushKeyUp(window, SDLK_RIGHT);
    pushKeyUp(window, SDLK_w);
    m_platform->step();
    ASSERT_EQ(phases(), "bmme");
    EXPECT_EQ(m_touches[3].point, m_touches[2].point);
    m_platform->step();
    EXPECT_EQ(phases(), "bmme") << "nothing while nothing is held";

    // Held against the edge, the finger stops at the frame's edge.
    pushKey(window, SDLK_LEFT);
    m_platform->step(60);
    EXPECT_EQ(m_touches.back().point.x, 0.0f);
    // Nothing to steer (a paused battle, a menu): the finger is cancelled, and stays up.
    m_platform->setSteeringOrigin([] { return std::optional<Vec2>(); });
    m_platform->step();
    EXPECT_EQ(m_touches.back().phase, 'c');
    const std::size_t count = m_touches.size();
    m_platform->step(3);
    EXPECT_EQ(m_touches.size(), count);
    pushKeyUp(window, SDLK_LEFT);
    m_platform->step();
}

TEST_F(SdlKeysTest, TheMouseTakesOverFromTheKeysFinger) {
    watchTouches();
    SDL_Window* window = m_platform->getWindow();
    m_platform->setSteeringOrigin([] { return std::optional<Vec2>(Vec2{90, 100}); });
    pushKey(window, SDLK_UP);
    m_platform->step();
    pushMouse(window, SDL_MOUSEBUTTONDOWN, 10, 10);
    m_platform->step(3);
    // The keys' finger is cancelled; while the button is held the keys do not steer.
    EXPECT_EQ(phases(), "bmcb");
    pushMouse(window, SDL_MOUSEBUTTONUP, 10, 10);
    m_platform->step();
    EXPECT_EQ(phases().substr(0, 5), "bmcbe");
    EXPECT_EQ(phases().substr(5), "bm") << "the key still held steers again";
    pushKeyUp(window, SDLK_UP);
    m_platform->step();
}

TEST_F(SdlKeysTest, AHeldPointerOutsideTheWindowTouchesTheFramesEdge) {
    watchTouches();
    SDL_Window* window = m_platform->getWindow();
    pushMouse(window, SDL_MOUSEBUTTONDOWN, 90, 160);
    pushMouse(window, SDL_MOUSEMOTION, -500, 160);    // left of the window
    pushMouse(window, SDL_MOUSEMOTION, 90, 5000);     // far below it
    pushMouse(window, SDL_MOUSEMOTION, 4000, -4000);  // beyond the top right corner
    pushMouse(window, SDL_MOUSEBUTTONUP, -30, -30);
    m_platform->step();
    ASSERT_EQ(phases(), "bmmme");
    // Design units here are the frame's pixels, origin bottom left; the window may be
    // fullscreen by now, with bars beside the frame.
    const Vec2 inside = m_platform->windowToDesign(90, 160);
    EXPECT_EQ(m_touches[0].point, inside);
    EXPECT_EQ(m_touches[1].point, (Vec2{0, inside.y}));
    EXPECT_EQ(m_touches[2].point, (Vec2{inside.x, 0}));
    EXPECT_EQ(m_touches[3].point, (Vec2{180, 320}));
    EXPECT_EQ(m_touches[4].point, (Vec2{0, 320}));
}

TEST_F(SdlKeysTest, TheWheelIsHandedOnInNotches) {
    std::vector<float> turns;
    m_platform->setWheelHook([&turns](float notches) { turns.push_back(notches); });
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = SDL_GetWindowID(m_platform->getWindow());
    event.wheel.y = 1;
    event.wheel.preciseY = 1;
    SDL_PushEvent(&event);
    event.wheel.y = -2;
    event.wheel.preciseY = -2;
    event.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&event);
    m_platform->step();
    EXPECT_EQ(turns, (std::vector<float>{1, 2}));
}

// A gamepad SDL makes itself: plugged in and out while the window runs, its stick and buttons
// set as a real pad's would be.
TEST_F(SdlKeysTest, AGamepadPluggedInSteersWithADeadZoneAndStartPauses) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "no game controller support";
    watchTouches();
    m_platform->setSteeringOrigin([] { return std::optional<Vec2>(Vec2{90, 100}); });
    const int before = m_platform->getGamepadCount();
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    m_platform->step(2);
    ASSERT_EQ(m_platform->getGamepadCount(), before + 1) << "opened as it was plugged in";
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(stick, nullptr);

    // Resting a little off centre is no steering.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, SdlSteering::kDeadZone - 100);
    m_platform->step(2);
    EXPECT_EQ(phases(), "");
    // Pushed all the way up (the stick's y grows downwards), the finger flies at full speed.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    m_platform->step(2);
    ASSERT_GE(m_touches.size(), 3u);
    EXPECT_EQ(m_touches[0].phase, 'b');
    const Vec2 moved = m_touches[2].point - m_touches[1].point;
    EXPECT_NEAR(moved.x, 0, 1e-3);
    EXPECT_NEAR(moved.y, SteeringFinger::kSpeed * Director::getInstance().getAnimationInterval(),
                1e-3);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0);
    m_platform->step();
    EXPECT_EQ(m_touches.back().phase, 'e');

    // The d-pad steers as the arrows do.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    m_platform->step();
    EXPECT_LT(m_platform->getSteeringDirection().x, -0.99f);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0);
    m_platform->step();
    EXPECT_EQ(m_platform->getSteeringDirection(), Vec2{});

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
    m_platform->step();
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 0);
    m_platform->step();
    EXPECT_EQ(m_commands, (std::vector<KeyCommand>{KeyCommand::Pause}));

    // Pulled out while pushed: its steering goes with it.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    m_platform->step();
    EXPECT_GT(m_platform->getSteeringDirection().x, 0.99f);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    m_platform->step(2);
    EXPECT_EQ(m_platform->getGamepadCount(), before);
    EXPECT_EQ(m_platform->getSteeringDirection(), Vec2{});
    EXPECT_EQ(m_touches.back().phase, 'e');
}

}  // namespace
}  // namespace engine::test
