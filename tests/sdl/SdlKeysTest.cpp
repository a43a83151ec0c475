// The keys of the window, sent through SDL's event queue. Fullscreen needs a real window, so
// these run under a display (the build runs them once more under Xvfb); without one they skip.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/app/Director.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/render/Renderer.h"
#include "engine/core/Ref.h"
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

class SdlKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
        Director::getInstance().reset();
        SdlPlatformOptions options;
        options.frameSize = {180, 320};
        options.windowSize = {180, 320};
        m_platform = std::make_unique<SdlPlatform>(options);
        ASSERT_TRUE(m_platform->install()) << m_platform->getError();
        Director::getInstance().runWithScene(Scene::create());
        m_platform->setKeyHook([this](KeyCommand command) { m_commands.push_back(command); });
        m_platform->step();
    }
    void TearDown() override {
        Director::getInstance().reset();
        AutoreleasePool::getInstance().drain();
        m_platform.reset();
    }

    // Lets the window manager answer: a fullscreen change arrives over a few frames.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            m_platform->step();
            SDL_Delay(10);
        }
    }

    std::unique_ptr<SdlPlatform> m_platform;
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
    EXPECT_EQ(m_commands, (std::vector<KeyCommand>{KeyCommand::Pause, KeyCommand::Pause, KeyCommand::Mute,
                                                   KeyCommand::Mute}));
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
    settle();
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
    settle();
    EXPECT_FALSE(m_platform->isFullscreen());
    pushKey(window, SDLK_KP_ENTER, KMOD_RALT);
    settle();
    EXPECT_TRUE(m_platform->isFullscreen());
    EXPECT_EQ(m_commands, (std::vector<KeyCommand>(3, KeyCommand::Fullscreen)));
}

}  // namespace
}  // namespace engine::test
