#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/GameApplication.h"
#include "app/ScreenRegistry.h"
#include "data/Config.h"
#include "data/GameData.h"
#include "data/GameText.h"
#include "engine/ResetSingletons.h"
#include "engine/app/Director.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/RecordingAudio.h"
#include "engine/platform/TempDir.h"
#include "engine/platform/TextureKey.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "menus/MoneyLayer.h"

namespace game::test {

// The temporary directory and whole-file helpers are the engine tests' own.
using engine::test::readFile;
using engine::test::TempDir;
using engine::test::writeFile;

/// A clean process for every test: the generated asset pack as resource root, a writable
/// directory of its own, recording audio, and every singleton of the engine and the game back
/// at its start.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        engine::FileUtils::getInstance().setResourceRoot(WINGFIRE_ASSET_DIR);
        engine::FileUtils::getInstance().setWritablePath(m_writable.path());
    }

    void TearDown() override {
        m_platform.reset();
        m_application.reset();
        resetAll();
    }

    /// Ends this "process" as far as the game can tell: the game's singletons go and the store
    /// closes, so the next use loads everything from disk again.
    static void restartProcess() {
        GameData::purge();
        Config::purge();
        engine::KeyValueStore::getInstance().close();
    }

    /// Boots the game on a headless platform with a frame of the given size.
    void launch(engine::Size frame = {1080, 1920}) {
        m_platform = std::make_unique<engine::HeadlessPlatform>(frame);
        m_application = std::make_unique<GameApplication>();
        ASSERT_TRUE(m_platform->launch(*m_application));
    }

    [[nodiscard]] engine::HeadlessPlatform& platform() { return *m_platform; }
    [[nodiscard]] GameApplication& app() { return *m_application; }
    [[nodiscard]] static engine::RecordingAudio& audio() {
        return static_cast<engine::RecordingAudio&>(engine::Audio::getInstance());
    }
    [[nodiscard]] std::string writablePath(const std::string& name) const {
        return m_writable / name;
    }

private:
    // The engine's singletons and the game's, and any screen factory a test put in place.
    static void resetAll() { engine::test::resetSingletons(); }

    TempDir m_writable;
    std::unique_ptr<engine::HeadlessPlatform> m_platform;
    std::unique_ptr<GameApplication> m_application;
};

/// Sets up a child process (support/ChildProcess.h) as GameTest sets up a test, with the
/// writable directory of the test that started it.
inline void startChildLikeATest(const std::string& writable) {
    engine::Audio::setInstance(std::make_unique<engine::RecordingAudio>());
    engine::FileUtils::getInstance().setResourceRoot(WINGFIRE_ASSET_DIR);
    engine::FileUtils::getInstance().setWritablePath(writable);
}

}  // namespace game::test
