#pragma once

#include <cstdint>

#include "engine/core/Types.h"
#include "engine/scene/Stage.h"

namespace engine {

class Renderer;
class Scene;

/// Owns the frame loop and the scene switching, cross-fades included, on top of the Stage. One
/// frame, as the backend calls mainLoop(): the backend's input events first, then the scheduler
/// (actions, updates, timers) unless the game is paused, then a pending scene switch, then the
/// visit and draw, then the autorelease pool is drained; the frame's writes to the key-value
/// store are committed together at its end. What the scene graph also needs (the
/// scheduler, the dispatcher, the sizes, the clock, the running scene) lives in the Stage;
/// the calls of that kind here forward to it, for the game.
class Director {
public:
    /// The one director of the process.
    static Director& getInstance();

    [[nodiscard]] Scheduler& getScheduler() { return m_stage.getScheduler(); }
    [[nodiscard]] ActionManager& getActionManager() { return m_stage.getActionManager(); }
    [[nodiscard]] EventDispatcher& getEventDispatcher() { return m_stage.getEventDispatcher(); }

    /// The drawing surface, or null before one is installed. The stage retains it.
    [[nodiscard]] View* getOpenGLView() const { return m_stage.getView(); }
    void setOpenGLView(View* view) { m_stage.setView(view); }
    /// Where frames are drawn; the director does not own it. Null draws nothing.
    void setRenderer(Renderer* renderer) { m_renderer = renderer; }
    [[nodiscard]] Renderer* getRenderer() const { return m_renderer; }

    /// The window size in design units (the design resolution).
    [[nodiscard]] Size getWinSize() const { return m_stage.getWinSize(); }
    [[nodiscard]] Size getVisibleSize() const { return m_stage.getVisibleSize(); }
    [[nodiscard]] Vec2 getVisibleOrigin() const { return m_stage.getVisibleOrigin(); }

    /// Starts the first scene, with no transition.
    void runWithScene(Scene* scene);
    /// Replaces the running scene at the next frame (a cross-fade transition is a scene too).
    void replaceScene(Scene* scene);
    /// The scene on the stage (a transition while one runs), or null.
    [[nodiscard]] Scene* getRunningScene() const { return m_stage.getRunningScene(); }

    /// Stops timers, updates and actions; input is still dispatched and frames still drawn.
    void pause() { m_stage.pause(); }
    void resume() { m_stage.resume(); }
    [[nodiscard]] bool isPaused() const { return m_stage.isPaused(); }

    /// Stops the frame loop: no updates and no drawing until startAnimation().
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    [[nodiscard]] bool isAnimating() const { return m_animating; }

    /// Seconds per frame that the backend should keep.
    void setAnimationInterval(double seconds) { m_stage.setAnimationInterval(seconds); }
    [[nodiscard]] double getAnimationInterval() const { return m_stage.getAnimationInterval(); }

    /// Runs one frame that stands for `dt` seconds.
    void mainLoop(float dt);
    /// Frames run since start (frames while the loop was stopped do not count).
    [[nodiscard]] std::uint64_t getTotalFrames() const { return m_stage.getTotalFrames(); }
    /// Seconds of frame time run since start.
    [[nodiscard]] double getTotalTime() const { return m_stage.getTotalTime(); }
    /// The frame time of the last frame.
    [[nodiscard]] float getDeltaTime() const { return m_stage.getDeltaTime(); }

    /// Ends the running scene (leave and clean-up hooks run), drops every timer, action and
    /// listener, drains the pool and resets the counters, so a test or a new game starts clean.
    void reset();

private:
    Director();
    void applyNextScene();

    Stage& m_stage;
    Renderer* m_renderer = nullptr;
    bool m_animating = true;
};

}  // namespace engine
