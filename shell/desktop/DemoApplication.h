#pragma once

#include "engine/app/Application.h"

namespace wingfire {

/// A small scene of the backend's own, made without any asset: turning and drifting sprites of
/// one generated atlas, and a ring that follows the finger. It shows the window, the drawing
/// and the input working on their own, without the game.
class DemoApplication final : public engine::Application {
public:
    /// Asks for 8-bit colour channels and alpha, 24-bit depth and 8-bit stencil.
    void initGLContextAttrs() override;
    /// Sets 60 frames per second, a 640-wide design resolution and runs the demo scene.
    bool applicationDidFinishLaunching() override;
    /// Stops the frame loop.
    void applicationDidEnterBackground() override;
    /// Restarts the frame loop.
    void applicationWillEnterForeground() override;
};

}  // namespace wingfire
