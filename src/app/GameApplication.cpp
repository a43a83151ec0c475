#include "app/GameApplication.h"

#include <algorithm>

#include "app/CLoadLogo.h"
#include "app/ScreenRegistry.h"
#include "battle/CGameMessage.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/TextureKey.h"
#include "engine/render/View.h"

#if !defined(WINGFIRE_TEXTURE_KEY_0) || !defined(WINGFIRE_TEXTURE_KEY_1) || \
    !defined(WINGFIRE_TEXTURE_KEY_2) || !defined(WINGFIRE_TEXTURE_KEY_3)
#error "The texture key comes from the build configuration (WINGFIRE_TEXTURE_KEY)."
#endif

GameApplication::GameApplication() { ScreenRegistry::install(); }

void GameApplication::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::View::setGLContextAttrs(attrs);
}

std::array<std::uint32_t, 4> GameApplication::configuredTextureKey() {
    return {WINGFIRE_TEXTURE_KEY_0, WINGFIRE_TEXTURE_KEY_1, WINGFIRE_TEXTURE_KEY_2,
            WINGFIRE_TEXTURE_KEY_3};
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::getInstance();
    engine::View* view = director.getOpenGLView();
    if (view == nullptr) {
        view = engine::View::create("Wingfire");
        director.setOpenGLView(view);
    }

    director.setAnimationInterval(1.0 / 60.0);

    view->setDesignResolutionSize(480, 320, engine::ResolutionPolicy::NoBorder);
    // The design width is always 640 and the height follows the frame's aspect ratio, so the
    // whole screen of a phone is used and nothing is cropped. The screens' layouts need at
    // least 640 x 960 (2:3): a wider frame (a tablet's 3:4) gets that height, letter-boxed with
    // bars at its sides, rather than a design so short that the screens overlap.
    engine::Size frame = view->getFrameSize();
    if (frame.width > 0 && frame.height > 0) {
        const float height = std::max(640.0f * frame.height / frame.width, kLowestDesignHeight);
        view->setDesignResolutionSize(640, height, engine::ResolutionPolicy::ShowAll);
    }

    // Before the first texture loads, or encrypted textures could not be read.
    std::array<std::uint32_t, 4> key = configuredTextureKey();
    for (int i = 0; i < 4; ++i) engine::TextureKey::setKeyPart(key[static_cast<std::size_t>(i)], i);

    // Each goes to the front, so lookups try "Music", then "json", then "Image".
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.addSearchPath("Image", true);
    files.addSearchPath("json", true);
    files.addSearchPath("Music", true);

    director.runWithScene(CLoadLogo::scene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    CGameMessage::pauseRunningBattle();
    engine::Director::getInstance().stopAnimation();
    // A game in the background may be ended without a word: the log goes into the file now.
    engine::KeyValueStore::getInstance().sync();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance().startAnimation();
}

void GameApplication::applicationDidLoseFocus() { CGameMessage::pauseRunningBattle(); }
