#pragma once

#include <cstdint>

#include "engine/actions/ActionManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Types.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/View.h"
#include "engine/schedule/Scheduler.h"

namespace engine {

class Scene;

/// What nodes, widgets and the touch dispatcher need at run time: the scheduler, the action
/// manager, the dispatcher, the drawing surface's design size, the frame clock and the running
/// scene. It lives below the frame loop (engine/app), so the scene graph never reaches up to
/// it; the frame loop drives the stage (sets the scene, counts the frames) and forwards its
/// own calls of this kind here.
class Stage {
public:
    /// The one stage of the process.
    static Stage& getInstance();

    [[nodiscard]] Scheduler& getScheduler() { return m_scheduler; }
    [[nodiscard]] ActionManager& getActionManager() { return m_actionManager; }
    [[nodiscard]] EventDispatcher& getEventDispatcher() { return m_eventDispatcher; }

    /// The drawing surface, or null before one is installed. The stage retains it.
    [[nodiscard]] View* getView() const { return m_view.get(); }
    void setView(View* view) { m_view = view; }
    /// The window size in design units (the design resolution; 640x960 without a view).
    [[nodiscard]] Size getWinSize() const;
    [[nodiscard]] Size getVisibleSize() const;
    [[nodiscard]] Vec2 getVisibleOrigin() const;

    /// The scene on the stage (a transition while one runs), or null. The stage retains it.
    [[nodiscard]] Scene* getRunningScene() const { return m_runningScene.get(); }
    void setRunningScene(Scene* scene);
    /// The scene that replaces the running one at the start of the next frame's switch, or
    /// null. Whoever sets it (a scene switch, a finishing transition) leaves the switch itself
    /// to the frame loop.
    [[nodiscard]] Scene* getNextScene() const { return m_nextScene.get(); }
    void setNextScene(Scene* scene);

    /// Seconds per frame that the backend should keep.
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    [[nodiscard]] double getAnimationInterval() const { return m_animationInterval; }
    /// Frames run since start (frames while the loop was stopped do not count).
    [[nodiscard]] std::uint64_t getTotalFrames() const { return m_totalFrames; }
    /// Seconds of frame time run since start.
    [[nodiscard]] double getTotalTime() const { return m_totalTime; }
    /// The frame time of the frame running now, or of the last one.
    [[nodiscard]] float getDeltaTime() const { return m_deltaTime; }
    /// A frame of `dt` seconds begins: its updates read `dt` as the delta time, and the totals
    /// still count only the frames before it.
    void beginFrame(float dt) { m_deltaTime = dt; }
    /// The frame that began last is over: it is added to the totals.
    void endFrame();

    /// Drops every timer, action and listener, re-enables the dispatcher, drains the pool and
    /// zeroes the frame clock. The scenes must already be off the stage.
    void reset();

private:
    Stage();

    Scheduler m_scheduler;
    ActionManager m_actionManager;
    EventDispatcher m_eventDispatcher;
    RefPtr<View> m_view;
    RefPtr<Scene> m_runningScene;
    RefPtr<Scene> m_nextScene;
    double m_animationInterval = 1.0 / 60.0;
    std::uint64_t m_totalFrames = 0;
    double m_totalTime = 0;
    float m_deltaTime = 0;
};

}  // namespace engine
