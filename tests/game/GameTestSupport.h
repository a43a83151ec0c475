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
#include "engine/app/Director.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/platform/TextureKey.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/data/DataTestSupport.h"
#include "menus/MoneyLayer.h"

namespace game::test {

/// DataTest with the whole game: boots it on a headless platform when a test asks.
class GameTest : public DataTest {
protected:
    void TearDown() override {
        m_platform.reset();
        m_application.reset();
        DataTest::TearDown();
    }

    /// Boots the game on a headless platform with a frame of the given size.
    void launch(engine::Size frame = {1080, 1920}) {
        m_platform = std::make_unique<engine::HeadlessPlatform>(frame);
        m_application = std::make_unique<GameApplication>();
        ASSERT_TRUE(m_platform->launch(*m_application));
    }

    [[nodiscard]] engine::HeadlessPlatform& platform() { return *m_platform; }
    [[nodiscard]] GameApplication& app() { return *m_application; }

private:
    std::unique_ptr<engine::HeadlessPlatform> m_platform;
    std::unique_ptr<GameApplication> m_application;
};

}  // namespace game::test
