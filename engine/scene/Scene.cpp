/*
 * Sets up window-sized scenes and runs the cross-fade between two of them. The transition is
 * itself a scene: entering it starts the new scene and a timer, visiting it draws both scenes at
 * opposite opacities, and leaving it retires the old scene.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Clock.h"
#include "engine/scene/Stage.h"

namespace engine {

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Stage::getInstance().getWinSize());
    return true;
}

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene) {
    return createAutoreleased<TransitionCrossFade>(duration, scene);
}

bool TransitionCrossFade::init(float duration, Scene* scene) {
    if (!scene || !Scene::init()) return false;
    m_duration = duration;
    m_inScene = scene;
    // The old scene is picked here, not on entering, so create the transition while the scene to
    // fade from is still running.
    m_outScene = Stage::getInstance().getRunningScene();
    if (!m_outScene) {
        // Nothing to fade from: an empty scene stands in for the old one.
        m_outScene = Scene::create();
    }
    return true;
}

void TransitionCrossFade::onEnter() {
    Scene::onEnter();
    // Event dispatch stays off until onExit() turns it back on.
    Stage::getInstance().getEventDispatcher().setEnabled(false);
    m_outScene->onExitTransitionDidStart();
    m_inScene->onEnter();
    m_elapsed = 0;
    scheduleCallback(
        [this](float dt) {
            m_elapsed += dt;
            if (hasReached(m_elapsed, m_duration)) finish(0);
        },
        "crossfade", 0.0f);
}

void TransitionCrossFade::finish(float) {
    unscheduleCallback("crossfade");
    // Pins the fade at its end, so a visit before the switch shows only the new scene.
    m_elapsed = m_duration;
    Stage::getInstance().setNextScene(m_inScene.get());
}

void TransitionCrossFade::onExit() {
    Scene::onExit();
    Stage::getInstance().getEventDispatcher().setEnabled(true);
    // The old scene leaves the stage only now, when the fade is over.
    if (m_outScene->isRunning()) m_outScene->onExit();
    m_outScene->cleanup();
    m_inScene->onEnterTransitionDidFinish();
}

void TransitionCrossFade::cleanup() { Scene::cleanup(); }

void TransitionCrossFade::visit(Renderer& renderer, const AffineTransform& parentTransform,
                                std::uint8_t parentOpacity, const Color3B& parentColor) {
    // A zero duration counts as finished, which also avoids a division by zero. A quarter of the
    // way through, parent opacity 255 gives the old scene 191 and the new one 63, fractions being
    // cut off.
    float t = m_duration > 0 ? static_cast<float>(std::min(1.0, m_elapsed / m_duration)) : 1.0f;
    auto outOpacity = static_cast<std::uint8_t>(static_cast<float>(parentOpacity) * (1.0f - t));
    auto inOpacity = static_cast<std::uint8_t>(static_cast<float>(parentOpacity) * t);
    m_outScene->visit(renderer, parentTransform, outOpacity, parentColor);
    m_inScene->visit(renderer, parentTransform, inOpacity, parentColor);
}

}  // namespace engine
