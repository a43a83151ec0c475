#pragma once

#include <cstdint>

#include "engine/actions/ActionManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Types.h"
#include "engine/input/EventDispatcher.h"
#include "engine/schedule/Scheduler.h"

namespace engine {

class Node;
class Renderer;
class Scene;
class View;

/// Owns the frame loop and the running scene. One frame, as the backend calls mainLoop():
/// the backend's input events first, then the scheduler (actions, updates, timers) unless the
/// game is paused, then a pending scene switch, then the visit and draw, then the autorelease
/// pool is drained.
class Director {
public:
    /// The one director of the process.
    static Director& getInstance();

    [[nodiscard]] Scheduler& getScheduler() { return m_scheduler; }
    [[nodiscard]] ActionManager& getActionManager() { return m_actionManager; }
    [[nodiscard]] EventDispatcher& getEventDispatcher() { return m_eventDispatcher; }

    /// The drawing surface, or null before one is installed. The director retains it.
    [[nodiscard]] View* getOpenGLView() const { return m_view.get(); }
    void setOpenGLView(View* view);
    /// Where frames are drawn; the director does not own it. Null draws nothing.
    void setRenderer(Renderer* renderer) { m_renderer = renderer; }
    [[nodiscard]] Renderer* getRenderer() const { return m_renderer; }

    /// The window size in design units (the design resolution).
    [[nodiscard]] Size getWinSize() const;
    [[nodiscard]] Size getVisibleSize() const;
    [[nodiscard]] Vec2 getVisibleOrigin() const;

    /// Starts the first scene, with no transition.
    void runWithScene(Scene* scene);
    /// Replaces the running scene at the next frame (a cross-fade transition is a scene too).
    void replaceScene(Scene* scene);
    /// The scene on the stage (a transition while one runs), or null.
    [[nodiscard]] Scene* getRunningScene() const { return m_runningScene.get(); }

    /// Stops timers, updates and actions; input is still dispatched and frames still drawn.
    void pause();
    void resume();
    [[nodiscard]] bool isPaused() const { return m_paused; }

    /// Stops the frame loop: no updates and no drawing until startAnimation().
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    [[nodiscard]] bool isAnimating() const { return m_animating; }

    /// Seconds per frame that the backend should keep.
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    [[nodiscard]] double getAnimationInterval() const { return m_animationInterval; }

    /// Runs one frame that stands for `dt` seconds.
    void mainLoop(float dt);
    /// Frames run since start (frames while the loop was stopped do not count).
    [[nodiscard]] std::uint64_t getTotalFrames() const { return m_totalFrames; }
    /// Seconds of frame time run since start.
    [[nodiscard]] double getTotalTime() const { return m_totalTime; }
    /// The frame time of the last frame.
    [[nodiscard]] float getDeltaTime() const { return m_deltaTime; }

    /// Ends the running scene (leave and clean-up hooks run), drops every timer, action and
    /// listener, drains the pool and resets the counters, so a test or a new game starts clean.
    void reset();

private:
    Director();
    void applyNextScene();

    Scheduler m_scheduler;
    ActionManager m_actionManager;
    EventDispatcher m_eventDispatcher;
    RefPtr<View> m_view;
    Renderer* m_renderer = nullptr;
    RefPtr<Scene> m_runningScene;
    RefPtr<Scene> m_nextScene;
    bool m_paused = false;
    bool m_animating = true;
    double m_animationInterval = 1.0 / 60.0;
    std::uint64_t m_totalFrames = 0;
    double m_totalTime = 0;
    float m_deltaTime = 0;
};

}  // namespace engine
