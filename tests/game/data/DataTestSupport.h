#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/Config.h"
#include "data/GameData.h"
#include "data/GameText.h"
#include "engine/ResetSingletons.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/RecordingAudio.h"
#include "engine/platform/TempDir.h"

namespace game::test {

// The temporary directory and whole-file helpers are the engine tests' own.
using engine::test::readFile;
using engine::test::TempDir;
using engine::test::writeFile;

/// A clean process for every test: the generated asset pack as resource root, a writable
/// directory of its own, recording audio, and every singleton of the engine and the game back
/// at its start. Enough for the data floor, which needs no screen; GameTest adds the game.
class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::test::resetSingletons();
        engine::FileUtils::getInstance().setResourceRoot(WINGFIRE_ASSET_DIR);
        engine::FileUtils::getInstance().setWritablePath(m_writable.path());
    }

    void TearDown() override { engine::test::resetSingletons(); }

    /// Ends this "process" as far as the game can tell: the game's singletons go and the store
    /// closes, so the next use loads everything from disk again.
    static void restartProcess() {
        GameData::purge();
        Config::purge();
        engine::KeyValueStore::getInstance().close();
    }

    [[nodiscard]] static engine::RecordingAudio& audio() {
        return static_cast<engine::RecordingAudio&>(engine::Audio::getInstance());
    }
    [[nodiscard]] std::string writablePath(const std::string& name) const {
        return m_writable / name;
    }

private:
    TempDir m_writable;
};

/// Sets up a child process (support/ChildProcess.h) as DataTest sets up a test, with the
/// writable directory of the test that started it.
inline void startChildLikeATest(const std::string& writable) {
    engine::Audio::setInstance(std::make_unique<engine::RecordingAudio>());
    engine::FileUtils::getInstance().setResourceRoot(WINGFIRE_ASSET_DIR);
    engine::FileUtils::getInstance().setWritablePath(writable);
}

}  // namespace game::test
