#include "engine/app/Director.h"

#include "engine/app/View.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {

Director& Director::getInstance() {
    // Never destroyed: nodes still alive at exit unregister themselves from it.
    static Director* director = new Director();
    return *director;
}

Director::Director() {
    m_scheduler.setSystemUpdate([this](float dt) { m_actionManager.update(dt); });
}

void Director::setOpenGLView(View* view) { m_view = view; }

Size Director::getWinSize() const {
    return m_view ? m_view->getDesignResolutionSize() : Size(640, 960);
}

Size Director::getVisibleSize() const { return m_view ? m_view->getVisibleSize() : getWinSize(); }

Vec2 Director::getVisibleOrigin() const { return m_view ? m_view->getVisibleOrigin() : Vec2(); }

void Director::runWithScene(Scene* scene) {
    if (!scene || m_runningScene) return;
    m_runningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!m_runningScene) {
        runWithScene(scene);
        return;
    }
    m_nextScene = scene;
}

void Director::applyNextScene() {
    RefPtr<Scene> next = m_nextScene;
    m_nextScene = nullptr;
    RefPtr<Scene> previous = m_runningScene;
    auto* previousTransition = dynamic_cast<TransitionCrossFade*>(previous.get());
    bool nextIsTransition = dynamic_cast<TransitionCrossFade*>(next.get()) != nullptr;
    bool nextAlreadyOnStage = previousTransition && previousTransition->getInScene() == next.get();

    if (previous && !nextIsTransition) {
        // A transition's own exit takes the old scene off the stage.
        previous->onExitTransitionDidStart();
        previous->onExit();
        if (previousTransition && !nextAlreadyOnStage) {
            Scene* inScene = previousTransition->getInScene();
            if (inScene->isRunning()) inScene->onExit();
            inScene->cleanup();
        }
        previous->cleanup();
    }
    m_runningScene = next;
    if (!nextAlreadyOnStage) {
        next->onEnter();
        if (!nextIsTransition) next->onEnterTransitionDidFinish();
    }
}

void Director::pause() { m_paused = true; }

void Director::resume() { m_paused = false; }

void Director::mainLoop(float dt) {
    if (!m_animating) return;
    m_deltaTime = dt;
    if (!m_paused) m_scheduler.update(dt);
    if (m_nextScene) applyNextScene();
    if (m_renderer) {
        m_renderer->beginFrame(getWinSize());
        if (m_runningScene) {
            m_runningScene->visit(*m_renderer, AffineTransform::identity(), 255, Color3B::WHITE);
        }
        m_renderer->endFrame();
    }
    ++m_totalFrames;
    m_totalTime += dt;
    AutoreleasePool::getInstance().drain();
}

void Director::reset() {
    m_eventDispatcher.cancelAllTouches();
    m_nextScene = nullptr;
    if (m_runningScene) {
        RefPtr<Scene> scene = m_runningScene;
        m_runningScene = nullptr;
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
    AutoreleasePool::getInstance().drain();
    m_paused = false;
    m_animating = true;
    m_totalFrames = 0;
    m_totalTime = 0;
}

}  // namespace engine
