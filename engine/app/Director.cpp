#include "engine/app/Director.h"

#include "engine/core/Ref.h"
#include "engine/core/Singleton.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {

Director& Director::getInstance() {
    // Made after the stage it holds, so destroyed before it.
    return Singleton<Director>::get([] { return new Director(); });
}

Director::Director() : m_stage(Stage::getInstance()) {}

void Director::runWithScene(Scene* scene) {
    if (!scene || m_stage.getRunningScene()) return;
    m_stage.setRunningScene(scene);
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!m_stage.getRunningScene()) {
        runWithScene(scene);
        return;
    }
    m_stage.setNextScene(scene);
}

void Director::applyNextScene() {
    // Held here because clearing the stage's request may drop the last other reference.
    RefPtr<Scene> next = m_stage.getNextScene();
    m_stage.setNextScene(nullptr);
    RefPtr<Scene> previous = m_stage.getRunningScene();
    auto* previousTransition = dynamic_cast<TransitionCrossFade*>(previous.get());
    bool nextIsTransition = dynamic_cast<TransitionCrossFade*>(next.get()) != nullptr;
    // A finishing transition hands over to its own incoming scene, which is on the stage already
    // and must not enter twice.
    bool nextAlreadyOnStage = previousTransition && previousTransition->getInScene() == next.get();

    if (previous && !nextIsTransition) {
        // A transition's own exit takes the old scene off the stage.
        previous->onExitTransitionDidStart();
        previous->onExit();
        if (previousTransition && !nextAlreadyOnStage) {
            // The transition was cut short by a different scene, so its incoming scene has to
            // leave as well.
            Scene* inScene = previousTransition->getInScene();
            if (inScene->isRunning()) inScene->onExit();
            inScene->cleanup();
        }
        previous->cleanup();
    }
    m_stage.setRunningScene(next.get());
    if (!nextAlreadyOnStage) {
        next->onEnter();
        if (!nextIsTransition) next->onEnterTransitionDidFinish();
    }
}

void Director::mainLoop(float dt) {
    if (!m_animating) return;
    // What the frame writes to the store (a shower of coins) is committed once, at its end, and
    // synced on the store's thread while the next frame is awaited: one sync a frame, not one a
    // write, and none the frame waits for.
    KeyValueStore::Batch frame(KeyValueStore::SyncMode::Behind);
    m_stage.update(dt);
    if (m_stage.getNextScene()) applyNextScene();
    m_stage.draw(m_renderer);
    m_stage.endFrame();
}

void Director::reset() {
    m_stage.reset();
    m_animating = true;
}

}  // namespace engine
