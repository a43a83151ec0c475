/*
 * Drives the frame cycle: update advances the scheduler, draw visits the running scene, and
 * endFrame adds to the totals and drains the autorelease pool. The delta that update stores is
 * used by getViewOffset and endFrame, so the calls belong in that order. reset ends the scene and
 * returns the counters to their starting values.
 */
#include "engine/scene/Stage.h"

#include <cmath>

#include "engine/core/Ref.h"
#include "engine/core/Singleton.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {

Stage& Stage::getInstance() {
    // The scene ends before any singleton goes, while everything its nodes reach is there.
    return Singleton<Stage>::get([] { return new Stage(); }, &Stage::reset);
}

Stage::Stage() {
    // Actions are advanced from the scheduler's system update, so update makes no separate call
    // for them.
    m_scheduler.setSystemUpdate([this](float dt) { m_actionManager.update(dt); });
}

Size Stage::getWinSize() const {
    return m_view ? m_view->getDesignResolutionSize() : Size(640, 960);
}

Size Stage::getVisibleSize() const { return m_view ? m_view->getVisibleSize() : getWinSize(); }

Vec2 Stage::getVisibleOrigin() const { return m_view ? m_view->getVisibleOrigin() : Vec2(); }

void Stage::setRunningScene(Scene* scene) { m_runningScene = scene; }

void Stage::setNextScene(Scene* scene) { m_nextScene = scene; }

void Stage::update(float dt) {
    // Stored even while paused, so the total time and a running shake go on when the scheduler
    // does not.
    m_deltaTime = dt;
    if (!m_paused) m_scheduler.update(dt);
}

void Stage::shakeView(float seconds, float amplitude) {
    m_shakeStart = m_totalTime;
    m_shakeSeconds = seconds > 0 ? seconds : 0;
    m_shakeAmplitude = amplitude;
}

Vec2 Stage::getViewOffset() const {
    // The frame being drawn is the one after the totals, so a shake's first frame moves.
    const double t = m_totalTime + m_deltaTime - m_shakeStart;
    if (m_shakeSeconds <= 0 || t < 0 || t >= m_shakeSeconds) return {};
    // Two sines of unrelated frequencies, fading out linearly: a jolt that settles.
    constexpr double kTwoPi = 6.283185307179586;
    // A shake of 0.5 seconds and amplitude 8 has a fade of 0.75 at t = 0.125, so neither axis
    // moves more than 6.
    const double fade = 1.0 - t / m_shakeSeconds;
    const double reach = m_shakeAmplitude * fade;
    return {static_cast<float>(reach * std::sin(kTwoPi * 17.0 * t + 0.5)),
            static_cast<float>(reach * std::sin(kTwoPi * 13.0 * t + 2.0))};
}

void Stage::draw(Renderer* renderer) {
    if (!renderer) return;
    renderer->beginFrame(getWinSize());
    if (m_runningScene) {
        AffineTransform view;
        const Vec2 offset = getViewOffset();
        view.tx = offset.x;
        view.ty = offset.y;
        m_runningScene->visit(*renderer, view, 255, Color3B::WHITE);
    }
    renderer->endFrame();
}

void Stage::endFrame() {
    ++m_totalFrames;
    m_totalTime += m_deltaTime;
    AutoreleasePool::getInstance().drain();
}

void Stage::reset() {
    m_eventDispatcher.cancelAllTouches();
    m_nextScene = nullptr;
    if (m_runningScene) {
        // This reference keeps the scene alive through the exit calls below once the member is
        // cleared.
        RefPtr<Scene> scene = m_runningScene;
        m_runningScene = nullptr;
        // A cross-fade also holds an incoming scene that m_runningScene does not name, so that one
        // is exited, if running, and cleaned up here as well.
        if (auto* transition = dynamic_cast<TransitionCrossFade*>(scene.get())) {
            transition->onExit();
            Scene* inScene = transition->getInScene();
            if (inScene->isRunning()) inScene->onExit();
            inScene->cleanup();
        } else {
            scene->onExitTransitionDidStart();
            scene->onExit();
        }
        scene->cleanup();
    }
    m_scheduler.unscheduleAll();
    m_actionManager.removeAllActions();
    m_eventDispatcher.removeAllListeners();
    m_eventDispatcher.setEnabled(true);
    // Drained after the scene, timers, actions and listeners are gone, so objects they released
    // into the pool go now too.
    AutoreleasePool::getInstance().drain();
    m_paused = false;
    m_totalFrames = 0;
    m_totalTime = 0;
    m_shakeStart = 0;
    m_shakeSeconds = 0;
    m_shakeAmplitude = 0;
}

}  // namespace engine
