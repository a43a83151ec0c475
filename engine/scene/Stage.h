#pragma once

#include <cstdint>

#include "engine/actions/ActionManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Types.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/View.h"
#include "engine/schedule/Scheduler.h"

namespace engine {

class Renderer;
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
    /// Stops timers, updates and actions; input is still dispatched and frames still drawn.
    void pause() { m_paused = true; }
    void resume() { m_paused = false; }
    [[nodiscard]] bool isPaused() const { return m_paused; }

    /// Shakes what is drawn, not the nodes: for `seconds` of frame time from now (paused
    /// frames count) every frame is drawn moved by up to `amplitude` design units, in a fixed
    /// pattern that dies away. Positions, bounding boxes and touches are untouched, and nothing
    /// random is drawn. A shake replaces one still running; 0 seconds stops it.
    void shakeView(float seconds, float amplitude);
    /// How far the frame being drawn now is moved by the shake, in design units; (0, 0) when
    /// none runs.
    [[nodiscard]] Vec2 getViewOffset() const;

    /// The steps of one frame, in this order (the frame loop switches scenes between the
    /// update and the draw). update(): the frame of `dt` seconds begins (its code reads `dt` as
    /// the delta time, the totals still count only the frames before it) and the scheduler
    /// runs, unless paused.
    void update(float dt);
    /// Visits the running scene into `renderer`; null draws nothing.
    void draw(Renderer* renderer);
    /// Adds the frame to the totals and drains the autorelease pool.
    void endFrame();

    /// Takes the scenes off the stage (their leave and clean-up hooks run), drops every timer,
    /// action and listener, drains the pool and zeroes the clock, so a test or a new game
    /// starts clean.
    void reset();

private:
    Stage();

    Scheduler m_scheduler;
    ActionManager m_actionManager;
    EventDispatcher m_eventDispatcher;
    RefPtr<View> m_view;
    RefPtr<Scene> m_runningScene;
    RefPtr<Scene> m_nextScene;
    bool m_paused = false;
    double m_animationInterval = 1.0 / 60.0;
    std::uint64_t m_totalFrames = 0;
    double m_totalTime = 0;
    float m_deltaTime = 0;
    double m_shakeStart = 0;
    float m_shakeSeconds = 0;
    float m_shakeAmplitude = 0;
};

}  // namespace engine
