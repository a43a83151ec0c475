#include "engine/scene/Stage.h"

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"

namespace engine {

Stage& Stage::getInstance() {
    // Never destroyed: nodes still alive at exit unregister themselves from it.
    static Stage* stage = new Stage();
    return *stage;
}

Stage::Stage() {
    m_scheduler.setSystemUpdate([this](float dt) { m_actionManager.update(dt); });
}

Size Stage::getWinSize() const { return m_view ? m_view->getDesignResolutionSize() : Size(640, 960); }

Size Stage::getVisibleSize() const { return m_view ? m_view->getVisibleSize() : getWinSize(); }

Vec2 Stage::getVisibleOrigin() const { return m_view ? m_view->getVisibleOrigin() : Vec2(); }

void Stage::setRunningScene(Scene* scene) { m_runningScene = scene; }

void Stage::setNextScene(Scene* scene) { m_nextScene = scene; }

void Stage::endFrame() {
    ++m_totalFrames;
    m_totalTime += m_deltaTime;
}

void Stage::reset() {
    m_scheduler.unscheduleAll();
    m_actionManager.removeAllActions();
    m_eventDispatcher.removeAllListeners();
    m_eventDispatcher.setEnabled(true);
    AutoreleasePool::getInstance().drain();
    m_totalFrames = 0;
    m_totalTime = 0;
}

}  // namespace engine
