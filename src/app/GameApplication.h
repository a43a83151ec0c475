#pragma once

#include <array>
#include <cstdint>

#include "engine/app/Application.h"

/// The game's application object: the launch settings, the logo scene, and the life-cycle
/// calls. One per process, made by the shell.
class GameApplication : public engine::Application {
public:
    GameApplication() = default;

    /// Asks for 8-bit red, green, blue and alpha, a 24-bit depth and an 8-bit stencil buffer.
    void initGLContextAttrs() override;
    /// Frame rate, design resolution, texture key and search paths, then runs the logo scene.
    bool applicationDidFinishLaunching() override;
    /// Stops the frame loop; the scene and its timers keep their state.
    void applicationDidEnterBackground() override;
    /// Restarts the frame loop.
    void applicationWillEnterForeground() override;

    /// The texture key the build was configured with, part 0 first.
    [[nodiscard]] static std::array<std::uint32_t, 4> configuredTextureKey();
};
