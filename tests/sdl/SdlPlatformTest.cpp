/*
 * Feeds made-up mouse, window and quit events into SDL's queue, steps the platform, and checks
 * what the engine saw. Events only take effect at the next step or run, so a test can queue a
 * whole gesture first and then read the result. The mouse tests follow a position from window
 * pixels to frame pixels to design units, once per renderer. The lifecycle tests launch a
 * recording application on an offscreen platform and count its callbacks against the director's
 * frame total. Director, view attributes and audio are process-wide, so the lifecycle fixture
 * resets the director and attributes around each test.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdlTestSupport.h"
#include "engine/app/Application.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/platform/Audio.h"

namespace engine::test {
namespace {

struct TouchRecord {
    std::string phase;
    Vec2 location;
};

// Records every touch that reaches the running scene.
void listenOn(Node* node, std::vector<TouchRecord>& out) {
    // The callbacks keep a reference to the caller's vector, so it must be alive whenever a step
    // can deliver touches.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&out](Touch* t, Event*) {
        out.push_back({"began", t->getLocation()});
        // Accepting the touch is what lets its later moves and its end or cancel reach this
        // listener.
        return true;
    };
    listener->onTouchMoved = [&out](Touch* t, Event*) {
        out.push_back({"moved", t->getLocation()});
    };
    listener->onTouchEnded = [&out](Touch* t, Event*) {
        out.push_back({"ended", t->getLocation()});
    };
    listener->onTouchCancelled = [&out](Touch* t, Event*) {
        out.push_back({"cancelled", t->getLocation()});
    };
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                        node);
}

void pushMouseButton(SDL_Window* window, Uint32 type, int x, int y,
                     Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = SDL_GetWindowID(window);
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

// Takes a mask of held buttons such as SDL_BUTTON_LMASK, not a button number; 0 means the mouse is
// hovering.
void pushMouseMotion(SDL_Window* window, int x, int y, Uint32 buttons) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(window);
    event.motion.state = buttons;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

// Only the notification is queued: the real window is neither minimised nor restored, so the test
// does not depend on a window manager.
void pushWindowEvent(SDL_Window* window, Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window);
    event.window.event = what;
    SDL_PushEvent(&event);
}

// A window half the frame's size: every mouse position must be scaled back up to the frame
// before the view turns it into design units.
class SdlMouseTest : public RenderFixture {
protected:
    // Frame, design, window: a mouse position doubles on its way to the frame and halves again on
    // its way to the design.
    SdlMouseTest() : RenderFixture({200, 300}, {100, 150}, {100, 150}) {}
};

TEST_P(SdlMouseTest, LeftButtonDragIsOneTouchInDesignUnits) {
    std::vector<TouchRecord> touches;
    listenOn(scene(), touches);
    SDL_Window* window = platform().getWindow();

    pushMouseMotion(window, 10, 10, 0);  // hovering is no touch
    pushMouseButton(window, SDL_MOUSEBUTTONDOWN, 25, 50);
    pushMouseMotion(window, 60, 100, SDL_BUTTON_LMASK);
    pushMouseButton(window, SDL_MOUSEBUTTONDOWN, 70, 70, SDL_BUTTON_RIGHT);  // not the finger
    // The last pixel of the window: its centre (99.5, 149.5) becomes design (99.5, 0.5), just
    // inside the bottom right corner.
    pushMouseButton(window, SDL_MOUSEBUTTONUP, 99, 149);
    pushMouseMotion(window, 50, 50, 0);
    platform().step();

    ASSERT_EQ(touches.size(), 3u);
    // Window pixel (25, 50), centre (25.5, 50.5): frame (51, 101), design (25.5, 150 - 50.5).
    EXPECT_EQ(touches[0].phase, "began");
    EXPECT_NEAR(touches[0].location.x, 25.5f, 0.01f);
    EXPECT_NEAR(touches[0].location.y, 99.5f, 0.01f);
    EXPECT_EQ(touches[1].phase, "moved");
    // Pixel (60, 100) has its centre at (60.5, 100.5), and y flips: 150 - 100.5 = 49.5. The right
    // press at (70, 70) left no record in between.
    EXPECT_NEAR(touches[1].location.x, 60.5f, 0.01f);
    EXPECT_NEAR(touches[1].location.y, 49.5f, 0.01f);
    EXPECT_EQ(touches[2].phase, "ended");
    EXPECT_NEAR(touches[2].location.x, 99.5f, 0.01f);
    EXPECT_NEAR(touches[2].location.y, 0.5f, 0.01f);
}

// A window wider than the frame's aspect shows the frame centred between bars.
class SdlWideWindowTest : public RenderFixture {
protected:
    // The frame fits by height, 150 / 300 = 0.5, which leaves (300 - 200 * 0.5) / 2 = 100 pixels
    // of bar on each side.
    SdlWideWindowTest() : RenderFixture({200, 300}, {100, 150}, {300, 150}) {}
};

TEST_P(SdlWideWindowTest, WindowPointsAreTakenInsideTheBars) {
    // Shown at half size, 100 pixels wide, from x 100.
    EXPECT_EQ(platform().windowToFrame({100, 0}).x, 0.0f);
    // Subtract the bar, then undo the scale: (150 - 100) / 0.5 = 100. No half pixel is added here,
    // unlike for mouse events, and y still runs downwards.
    EXPECT_EQ(platform().windowToFrame({150, 75}).x, 100.0f);
    EXPECT_EQ(platform().windowToFrame({150, 75}).y, 150.0f);
    EXPECT_EQ(platform().windowToFrame({200, 150}).x, 200.0f);
    EXPECT_EQ(platform().windowToFrame({200, 150}).y, 300.0f);
}

// The application's side of the platform: which calls arrive, and in what order.
class RecordingApplication final : public Application {
public:
    explicit RecordingApplication(const SdlPlatform& platform) : m_platform(platform) {}

    void initGLContextAttrs() override {
        windowExistedAtAttrs = m_platform.getWindow() != nullptr;
        GLContextAttrs attrs;
        attrs.depthBits = 16;
        attrs.stencilBits = 0;
        attrs.alphaBits = 0;
        View::setGLContextAttrs(attrs);
    }
    bool applicationDidFinishLaunching() override {
        ++launches;
        Director::getInstance().getOpenGLView()->setDesignResolutionSize(100, 150,
                                                                         ResolutionPolicy::ShowAll);
        scene = Scene::create();
        Director::getInstance().runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        Director::getInstance().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        Director::getInstance().startAnimation();
    }

    // Starts true so that the test also fails if initGLContextAttrs is never called.
    bool windowExistedAtAttrs = true;
    int launches = 0, backgrounds = 0, foregrounds = 0;
    // Not retained here, and null until launch has run applicationDidFinishLaunching, so listeners
    // can be attached only after that.
    Scene* scene = nullptr;

private:
    const SdlPlatform& m_platform;
};

class SdlLifecycleTest : public ::testing::Test {
protected:
    // Only builds the platform and the application; each test calls launch itself, so it can check
    // the result and what happened during it.
    void SetUp() override {
        Director::getInstance().reset();
        View::setGLContextAttrs(GLContextAttrs{});
        SdlPlatformOptions options;
        options.frameSize = {200, 300};
        options.offscreen = true;
        options.installAudio = false;
        m_platform = std::make_unique<SdlPlatform>(options);
        m_app = std::make_unique<RecordingApplication>(*m_platform);
    }
    void TearDown() override {
        // Order matters: the scene and autoreleased objects are let go while the platform they
        // were drawn with still exists.
        Director::getInstance().reset();
        AutoreleasePool::getInstance().drain();
        m_platform.reset();
        View::setGLContextAttrs(GLContextAttrs{});
    }

    std::unique_ptr<SdlPlatform> m_platform;
    std::unique_ptr<RecordingApplication> m_app;
};

TEST_F(SdlLifecycleTest, ContextAttributesAreAskedForBeforeTheWindowIsMade) {
    ASSERT_TRUE(m_platform->launch(*m_app)) << m_platform->getError();
    EXPECT_FALSE(m_app->windowExistedAtAttrs);
    EXPECT_EQ(m_app->launches, 1);
    EXPECT_EQ(m_platform->getAppliedGLContextAttrs().depthBits, 16);
    EXPECT_EQ(m_platform->getAppliedGLContextAttrs().stencilBits, 0);
    EXPECT_EQ(m_platform->getAppliedGLContextAttrs().alphaBits, 0);
    // The application did not set redBits, so this shows that fields it leaves alone keep their
    // value.
    EXPECT_EQ(m_platform->getAppliedGLContextAttrs().redBits, 8);
    // The view's frame is the frame in pixels, whatever the window.
    EXPECT_EQ(Director::getInstance().getOpenGLView()->getFrameSize(), Size(200, 300));
    EXPECT_EQ(Director::getInstance().getRenderer(), m_platform->getRenderer());
}

TEST_F(SdlLifecycleTest, MinimiseAndRestoreAreBackgroundAndForeground) {
    ASSERT_TRUE(m_platform->launch(*m_app)) << m_platform->getError();
    std::vector<TouchRecord> touches;
    listenOn(m_app->scene, touches);
    SDL_Window* window = m_platform->getWindow();
    m_platform->step();
    // Taken after one full step, so later differences count only frames run since then.
    std::uint64_t framesBefore = Director::getInstance().getTotalFrames();

    pushMouseButton(window, SDL_MOUSEBUTTONDOWN, 10, 10);
    // Sent twice on purpose: the second one must not call applicationDidEnterBackground again.
    pushWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
    pushWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
    pushMouseButton(window, SDL_MOUSEBUTTONUP, 10, 10);
    // Three steps give a loop that was not stopped three chances to run a frame.
    m_platform->step(3);
    EXPECT_EQ(m_app->backgrounds, 1);
    EXPECT_TRUE(m_platform->isInBackground());
    // The finger that was down when the window went away is cancelled, not left pressed.
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[1].phase, "cancelled");
    // The events come before the frame, so the application stopped the loop in time: no frame
    // ran.
    EXPECT_EQ(Director::getInstance().getTotalFrames(), framesBefore);

    pushMouseButton(window, SDL_MOUSEBUTTONDOWN, 10, 10);  // ignored while in the background
    pushWindowEvent(window, SDL_WINDOWEVENT_RESTORED);
    pushWindowEvent(window, SDL_WINDOWEVENT_RESTORED);
    m_platform->step();
    EXPECT_EQ(m_app->foregrounds, 1);
    EXPECT_FALSE(m_platform->isInBackground());
    // Still began and cancelled: neither the release nor the press sent in the background added a
    // record.
    EXPECT_EQ(touches.size(), 2u);
    // The restore is handled before the step's frame, so the loop is running again in time for
    // that same step.
    EXPECT_EQ(Director::getInstance().getTotalFrames(), framesBefore + 1);
}

TEST_F(SdlLifecycleTest, ClosingEndsTheLoopAndRunsTheShutdownHookOnce) {
    ASSERT_TRUE(m_platform->launch(*m_app)) << m_platform->getError();
    int hooks = 0;
    m_platform->setShutdownHook([&] { ++hooks; });
    std::vector<int> seen;
    // Returns the number of frames run; the callback gets the frame number counted from 1.
    int ran = m_platform->run(5, [&](int frame) {
        seen.push_back(frame);
        return true;
    });
    EXPECT_EQ(ran, 5);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(hooks, 0);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    std::uint64_t framesBefore = Director::getInstance().getTotalFrames();
    // A limit of 0 means no limit, so only the queued quit ends this call, and it does so before a
    // first frame.
    EXPECT_EQ(m_platform->run(0), 0);
    EXPECT_TRUE(m_platform->isQuitRequested());
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(Director::getInstance().getTotalFrames(), framesBefore);
    // Further steps and runs after the quit must not fire the hook a second time.
    m_platform->step();
    m_platform->run(3);
    EXPECT_EQ(hooks, 1);
}

TEST_F(SdlLifecycleTest, FrameCallbackCanEndTheRun) {
    ASSERT_TRUE(m_platform->launch(*m_app)) << m_platform->getError();
    // The frame whose callback returns false still counts: 1 and 2 go on, 3 stops, so the result
    // is 3.
    EXPECT_EQ(m_platform->run(0, [](int frame) { return frame < 3; }), 3);
}

TEST_F(SdlLifecycleTest, InstallsSdlAudioWhileItLives) {
    SdlPlatformOptions options;
    options.frameSize = {20, 20};
    options.offscreen = true;
    {
        // The inner scope destroys this platform before the last check. It leaves installAudio at
        // its default, unlike the fixture's.
        SdlPlatform platform(options);
        ASSERT_TRUE(platform.install()) << platform.getError();
        EXPECT_NE(dynamic_cast<SdlAudio*>(&Audio::getInstance()), nullptr);
    }
    // Back to the default once the platform is gone, so nothing outlives SDL.
    EXPECT_EQ(dynamic_cast<SdlAudio*>(&Audio::getInstance()), nullptr);
}

TEST(SdlPlatformOpen, WindowWithoutDisplayIsRefusedPlainly) {
    // Run only where no display exists at all, as on CI: then a window must be refused with
    // the reason, never faked with a driver that shows nothing.
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
        std::getenv("SDL_VIDEODRIVER")) {
        GTEST_SKIP() << "a display (or a chosen video driver) is present";
    }
    SdlPlatformOptions options;
    options.installAudio = false;
    SdlPlatform platform(options);
    EXPECT_FALSE(platform.open());
    EXPECT_TRUE(platform.hasNoDisplay());
    EXPECT_FALSE(platform.getError().empty());
}

// Runs each TEST_P of the suite once per renderer, with rendererName supplying the suffix of the
// test's name. A new parameterised fixture needs its own line here; the TEST_F tests do not.
INSTANTIATE_TEST_SUITE_P(Renderers, SdlMouseTest, allRenderers(), rendererName);
INSTANTIATE_TEST_SUITE_P(Renderers, SdlWideWindowTest, allRenderers(), rendererName);

}  // namespace
}  // namespace engine::test
