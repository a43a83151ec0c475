#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "ControlSession.h"
#include "engine/ResetSingletons.h"
#include "engine/app/Director.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/Clock.h"
#include "engine/core/Ref.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/TempDir.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/render/View.h"
#include "engine/scene/Scene.h"

namespace wingfire::control::test {

/// Parses an answer strictly with JsonCpp (deep trees allowed); a parse failure fails the test.
inline Json::Value parseJson(const std::string& text) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["stackLimit"] = 100000;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors))
        << errors << "\nin: " << text.substr(0, 400);
    return value;
}

/// The save file as the game's hosts read it (autopilot::readSaveFile, which the channel's
/// tests cannot link): myplane.json of the writable directory, its bytes as they are; none when
/// it is not there.
inline std::optional<std::string> readTestSave() {
    engine::FileUtils::FileRead read =
        engine::FileUtils::getInstance().readOwnFile("myplane.json", engine::kLargestSaveFile);
    if (read.result != engine::FileUtils::ReadResult::Read || read.tooLarge) return std::nullopt;
    return std::move(read.text);
}

/// A headless 640 x 960 stage with an empty scene running, a fresh writable directory (so the
/// store and the save file start empty), a folder of images on the search path, fresh recording
/// audio, and a session whose frames are the platform's.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::test::resetSingletons();
        engine::FileUtils::getInstance().setWritablePath(m_data.path());
        engine::FileUtils::getInstance().addSearchPath(m_images.path(), true);
        m_platform.install();
        engine::Director::getInstance().getOpenGLView()->setDesignResolutionSize(
            640, 960, engine::ResolutionPolicy::ShowAll);
        m_scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(m_scene);
    }

    void TearDown() override { engine::test::resetSingletons(); }

    /// Sends one line and parses the answer.
    Json::Value send(const std::string& line) { return parseJson(m_session.handleLine(line).json); }

    /// Writes a solid image of the given size into the image folder; returns its name.
    std::string image(const std::string& name, int width, int height) {
        engine::Image picture;
        picture.width = width;
        picture.height = height;
        picture.rgba.assign(static_cast<std::size_t>(width * height * 4), 200);
        EXPECT_TRUE(engine::encodePng(picture, m_images / name));
        return name;
    }

    engine::test::TempDir m_data;
    engine::test::TempDir m_images;
    engine::HeadlessPlatform m_platform{engine::Size(640, 960)};
    engine::Scene* m_scene = nullptr;
    ControlSession m_session{m_platform, readTestSave};
};

}  // namespace wingfire::control::test
