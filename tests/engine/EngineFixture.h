#pragma once

#include <gtest/gtest.h>

#include "engine/ResetSingletons.h"
#include "engine/app/Director.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/Ref.h"
#include "engine/render/View.h"
#include "engine/scene/Scene.h"

namespace engine::test {

/// A headless engine with a 640x960 frame and design resolution, 1/60 s frames, and a running
/// scene. Every test starts and ends with every singleton reset (resetSingletons()), so timers,
/// actions, listeners, scenes, paths and caches never leak from one test into the next.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetSingletons();
        m_platform.install();
        // The tests measure in this design; the view is new (the reset took the last one).
        Director::getInstance().getOpenGLView()->setDesignResolutionSize(640, 960,
                                                                         ResolutionPolicy::ShowAll);
        m_scene = Scene::create();
        Director::getInstance().runWithScene(m_scene);
    }

    void TearDown() override { resetSingletons(); }

    /// Runs `frames` frames of 1/60 s (touches queued on the platform go first).
    void step(int frames = 1) { m_platform.step(frames); }
    /// The scene on the stage when the test started; the director owns it.
    [[nodiscard]] Scene* scene() const { return m_scene; }
    [[nodiscard]] HeadlessPlatform& platform() { return m_platform; }
    [[nodiscard]] static Director& director() { return Director::getInstance(); }

    HeadlessPlatform m_platform{Size(640, 960)};
    Scene* m_scene = nullptr;
};

}  // namespace engine::test
