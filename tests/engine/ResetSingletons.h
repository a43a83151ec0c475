#pragma once

// The one reset of the engine's process-wide state for tests. A test program sees the headers
// of its floor and those below only, so the reset takes what its floor has: a scene-floor test
// resets the stage and the caches, a services-floor one the files, textures and audio.

#include "engine/core/Clock.h"
#include "engine/core/Ref.h"

#if __has_include("engine/platform/FileUtils.h")
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/TextureKey.h"
#include "engine/render/TextureCache.h"
#include "engine/render/View.h"
#define WINGFIRE_TEST_RESETS_SERVICES 1
#endif
#if __has_include("engine/scene/Stage.h")
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"
#define WINGFIRE_TEST_RESETS_SCENE 1
#endif
#if __has_include("engine/app/Director.h")
#include "engine/app/Director.h"
#define WINGFIRE_TEST_RESETS_APP 1
#endif

namespace engine::test {

/// Puts every engine singleton back as a new process has it: no scene, timer, action or
/// listener, the frame loop running and the clock at zero frames; the real clock; the store
/// closed (the next use opens it in the writable directory of that time); no search paths,
/// resource root or writable directory of a test's own, no cached path, texture, frame or
/// animation; the default texture key and context attributes; a fresh default audio.
inline void resetSingletons() {
#if WINGFIRE_TEST_RESETS_APP
    Director::getInstance().reset();
#elif WINGFIRE_TEST_RESETS_SCENE
    Stage::getInstance().reset();
#endif
#if WINGFIRE_TEST_RESETS_SCENE
    SpriteFrameCache::getInstance().removeSpriteFrames();
    AnimationCache::getInstance().removeAll();
#endif
#if WINGFIRE_TEST_RESETS_SERVICES
    KeyValueStore::getInstance().close();
    FileUtils& files = FileUtils::getInstance();
    files.setSearchPaths({});
    files.setResourceRoot("");
    files.setWritablePath("");
    files.purgeCachedEntries();
    TextureKey::reset();
    TextureCache::getInstance().removeAllTextures();
    View::setGLContextAttrs({});
    Audio::setInstance(nullptr);
#endif
    Clock::setReal();
    AutoreleasePool::getInstance().drain();
}

}  // namespace engine::test
