#pragma once

#include <array>
#include <cstdint>

#include "engine/app/Application.h"

/// The game's application object: the launch settings, the logo scene, and the life-cycle
/// calls. One per process, made by the shell.
class GameApplication : public engine::Application {
public:
    /// Hands the screen switch the game's screens.
    GameApplication();

    /// The lowest design height the screens are laid out for (640 x 960, 2:3); frames wider
    /// than that are letter-boxed.
    static constexpr float kLowestDesignHeight = 960.0f;

    /// Asks for 8-bit red, green, blue and alpha, a 24-bit depth and an 8-bit stencil buffer.
    void initGLContextAttrs() override;
    /// Frame rate, design resolution, texture key and search paths, then runs the logo scene.
    bool applicationDidFinishLaunching() override;
    /// Stops the frame loop; the scene and its timers keep their state. A running battle is
    /// paused first, as its pause button does, so that the player comes back to its pause
    /// layer rather than into the fight.
    void applicationDidEnterBackground() override;
    /// Restarts the frame loop (a battle paused on the way out stays paused).
    void applicationWillEnterForeground() override;
    /// Pauses a running battle, as going to the background does; nothing else.
    void applicationDidLoseFocus() override;

    /// The texture key the build was configured with, part 0 first.
    [[nodiscard]] static std::array<std::uint32_t, 4> configuredTextureKey();
};
