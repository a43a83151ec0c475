// The keys of the window, sent through SDL's event queue. Fullscreen needs a real window, so
// these run under a display (the build runs them once more under Xvfb); without one they skip.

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
#include "engine/render/Renderer.h"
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
        m_platform->setKeyHook([this](KeyCommand command) { m_commands.push_back(command); });
    }
    void TearDown() override {
        if (m_platform != nullptr) m_platform->setKeyHook({});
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
    EXPECT_EQ(m_commands, (std::vector<KeyCommand>{KeyCommand::Pause, KeyCommand::Pause,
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

}  // namespace
}  // namespace engine::test
