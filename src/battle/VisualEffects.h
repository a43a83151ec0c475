#pragma once

namespace engine {
class Sprite;
}

/// The battle's effects that only the eye sees: a short shake of the view when the boss dies
/// and when the player's plane is destroyed, and a white flash of an enemy or the boss hit by
/// a bullet. They change how frames are drawn, never a node, a timer or a random draw, so
/// battles, dumps and replays are the same with them on or off. On by default; a player who
/// wants a still screen turns them off (process-wide).
class VisualEffects {
public:
    VisualEffects() = delete;

    /// Seconds and reach (design units) of a shake.
    static constexpr float kShakeSeconds = 0.35f;
    static constexpr float kShakeAmplitude = 8.0f;
    /// Frames a hit body is drawn flashed.
    static constexpr int kFlashFrames = 2;

    /// Turns the effects on or off from now on; off also ends a shake or flash running.
    static void setEnabled(bool enabled);
    [[nodiscard]] static bool isEnabled();

    /// Shakes the view, when the effects are on.
    static void shake();
    /// Flashes the body white, when the effects are on and there is a body.
    static void flash(engine::Sprite* body);
};
