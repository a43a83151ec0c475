#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

/// The root of what is on the stage: window-sized, positioned by its bottom-left corner.
class Scene : public Node {
public:
    /// An auto-released empty scene of the window's size.
    static Scene* create();
    bool init() override;
};

/// Cross-fades from the scene on the stage to a new one. The new scene enters the stage at
/// the start; the old one leaves it (with its leave hooks and clean-up) when the fade ends,
/// and the new one then becomes the running scene.
class TransitionCrossFade : public Scene {
public:
    /// An auto-released transition to `scene` lasting `duration` seconds.
    static TransitionCrossFade* create(float duration, Scene* scene);
    using Scene::init;
    bool init(float duration, Scene* scene);

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform,
               std::uint8_t parentOpacity, const Color3B& parentColor) override;
    [[nodiscard]] Scene* getInScene() const { return m_inScene.get(); }
    [[nodiscard]] Scene* getOutScene() const { return m_outScene.get(); }
    [[nodiscard]] float getDuration() const { return m_duration; }

private:
    void finish(float);

    // Declared in this order so that the new scene is released before the old one.
    RefPtr<Scene> m_outScene;
    RefPtr<Scene> m_inScene;
    float m_duration = 0;
    double m_elapsed = 0;
};

}  // namespace engine
