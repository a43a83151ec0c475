#pragma once

namespace engine {

/// The game's application object: the platform calls it at launch and when the app goes to
/// the background or comes back. One exists per process.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The application object of the process, or null when none exists.
    static Application* getInstance();

    /// Asked before the drawing surface is made: set View::setGLContextAttrs here.
    virtual void initGLContextAttrs() {}
    /// Launching has finished: set the game up and run the first scene. False aborts.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The app went to the background.
    virtual void applicationDidEnterBackground() = 0;
    /// The app came back to the foreground.
    virtual void applicationWillEnterForeground() = 0;
    /// The window lost the player's attention (another window took the input) while staying
    /// in the foreground; the frame loop goes on.
    virtual void applicationDidLoseFocus() {}
};

}  // namespace engine
