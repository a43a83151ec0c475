#pragma once

#include <gtest/gtest.h>

#include "engine/ResetSingletons.h"
#include "engine/core/Clock.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace engine::test {

/// The scene graph as the floors below the frame loop see it: a 640x960 view and design, 1/60 s
/// frames run by the Stage alone (update, draw into a counting renderer, count, drain; no scene
/// switching), a running scene, and touches sent through the dispatcher. Every test starts and
/// ends with every singleton reset (resetSingletons()), so timers, actions, listeners, scenes,
/// paths and caches never leak from one test into the next.
class StageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetSingletons();
        Stage& stage = Stage::getInstance();
        if (!stage.getView()) stage.setView(View::create("Wingfire", {640, 960}));
        // The tests measure in this frame and design; the view is new (the reset took the last).
        stage.getView()->setFrameSize({640, 960});
        stage.getView()->setDesignResolutionSize(640, 960, ResolutionPolicy::ShowAll);
        stage.setAnimationInterval(1.0 / 60.0);
        m_scene = putNewScene();
    }

    /// Resets the stage and puts a fresh scene on it, as a first scene enters; the stage owns it.
    static Scene* putNewScene() {
        Stage& stage = Stage::getInstance();
        stage.reset();
        Scene* scene = Scene::create();
        stage.setRunningScene(scene);
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
        return scene;
    }

    void TearDown() override { resetSingletons(); }

    /// One frame standing for `seconds`; the frame loop's tests run the Director's instead.
    virtual void frame(float seconds) {
        Clock::advance(seconds);
        Stage& stage = Stage::getInstance();
        stage.update(seconds);
        stage.draw(&m_renderer);
        stage.endFrame();
    }
    /// Runs `frames` frames of 1/60 s.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) frame(1.0f / 60.0f);
    }

    /// A touch at a point in design units, dispatched now (before the next frame).
    static void touchBegan(Vec2 location, int id = 0) {
        dispatcher().dispatchTouchBegan(id, location);
    }
    static void touchMoved(Vec2 location, int id = 0) {
        dispatcher().dispatchTouchMoved(id, location);
    }
    static void touchEnded(Vec2 location, int id = 0) {
        dispatcher().dispatchTouchEnded(id, location);
    }
    /// A press, one frame, the release at the same point, one more frame.
    void tap(Vec2 location) {
        touchBegan(location);
        step();
        touchEnded(location);
        step();
    }

    /// The scene on the stage when the test started; the stage owns it.
    [[nodiscard]] Scene* scene() const { return m_scene; }
    [[nodiscard]] static Stage& stage() { return Stage::getInstance(); }
    [[nodiscard]] static EventDispatcher& dispatcher() {
        return Stage::getInstance().getEventDispatcher();
    }
    [[nodiscard]] NullRenderer& renderer() { return m_renderer; }

    NullRenderer m_renderer;
    Scene* m_scene = nullptr;
};

}  // namespace engine::test
