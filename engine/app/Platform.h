#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/TouchPhase.h"
#include "engine/core/Types.h"

namespace engine {

class Application;
class Renderer;
class View;

/// What a backend gives the program that runs the game on it: the surface and the launch, the
/// frames, the input, the drawing and its screenshots, the audio and the clock. The headless
/// and the SDL backends implement it; a new one starts from the template at the end of this
/// file. Main thread only; one platform at a time.
///
/// One frame, as step() runs it for every backend: the backend's own events first
/// (pollEvents(): window, mouse, keys), then the touches queued here, in order, through the
/// touch dispatcher; then, unless a quit was asked for, a manual Clock moves on by the frame
/// interval the game asked for (getFrameInterval()) while the game animates, and the frame
/// loop runs a frame of that interval. So the same queued input, seed and interval give the
/// same frames on every backend. A backend reaches the frame loop, the view, the renderer slot
/// and the dispatcher only through the protected calls here.
class Platform {
public:
    /// Keeps frames to an interval in real time: each frame stands for one interval; after a
    /// stall the clock is not made up for in a burst of frames, it starts again from now.
    class Pacer {
    public:
        Pacer();
        /// Waits until the frame after the last one is due, `interval` seconds later.
        void wait(double interval);

    private:
        double m_deadline;
    };

    Platform() = default;
    virtual ~Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    /// Asks the application for its context attributes, makes the surface, installs the view,
    /// the renderer (and the backend's audio, where it has one) and launches the application.
    /// False when a step fails (getError() says why) or the launch returned false.
    virtual bool launch(Application& application) = 0;
    /// Runs `frames` frames of the frame interval, fewer when a quit is asked for; then
    /// finishStep().
    void step(int frames = 1);
    /// Runs frames until a quit is asked for or `maxFrames` frames have run (0: no limit),
    /// keeping real time when isRealTime(). `afterFrame` gets the number of the frame just run
    /// (from 1); returning false from it ends the loop. Returns the number of frames run.
    int run(int maxFrames, const std::function<bool(int frame)>& afterFrame = {});
    /// The seconds one frame stands for: the interval the game asked the frame loop for.
    [[nodiscard]] static double getFrameInterval();
    /// Frames step() has run on this platform.
    [[nodiscard]] int getFramesRun() const { return m_framesRun; }

    /// Queue a touch at a point in design units for the start of the next frame.
    void touchBegan(Vec2 location, int id = 0) {
        m_touches.push_back({TouchPhase::Began, location, id});
    }
    void touchMoved(Vec2 location, int id = 0) {
        m_touches.push_back({TouchPhase::Moved, location, id});
    }
    void touchEnded(Vec2 location, int id = 0) {
        m_touches.push_back({TouchPhase::Ended, location, id});
    }
    void touchCancelled(Vec2 location, int id = 0) {
        m_touches.push_back({TouchPhase::Cancelled, location, id});
    }

    /// Tells the application that the app went to the background / came back.
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;

    /// Whether frames are drawn to pixels that saveScreenshot() can write.
    [[nodiscard]] virtual bool canSaveScreenshots() const { return false; }
    /// Writes the last drawn frame as a PNG file; false when nothing was drawn or the file
    /// cannot be written.
    virtual bool saveScreenshot(const std::string& path) const;

    /// Asks the frames to stop after the current one; a window's close button does the same.
    void requestQuit() { m_quitRequested = true; }
    /// Whether a quit was asked for, or an interrupt came (see quitOnInterrupt()).
    [[nodiscard]] bool isQuitRequested() const;
    /// From now on SIGINT and SIGTERM ask for a quit: for backends whose system does not turn
    /// them into a quit of its own (SDL does). With `endInput`, for a program that waits on its
    /// standard input (the control channel), the signal also ends that input: a read waiting on
    /// it returns, and every later read finds its end.
    static void quitOnInterrupt(bool endInput = false);
    /// Whether run() keeps the frames to the Director's interval in real time.
    [[nodiscard]] bool isRealTime() const { return m_realTime; }
    void setRealTime(bool realTime) { m_realTime = realTime; }
    /// Why launch() failed.
    [[nodiscard]] const std::string& getError() const { return m_error; }

protected:
    /// The backend's own events at the start of each frame, before the queued touches: window
    /// and pointer events, keys, a close (requestQuit()). Nothing by default.
    virtual void pollEvents() {}
    /// Called at the end of every step(), after its frames (none, when a quit was asked for).
    virtual void finishStep() {}

    /// Sends the queued touches through the dispatcher, in order, and empties the queue.
    void dispatchQueuedTouches();
    /// Sends one touch at a point in design units through the dispatcher now.
    static void dispatchTouch(TouchPhase phase, int id, Vec2 location);
    /// Moves a manual clock on by `seconds` while the frame loop animates.
    static void advanceClock(double seconds);
    /// The view frames are drawn through, made (titled `title`) when there is none yet, with
    /// a frame of `frame` pixels.
    static View* installView(const std::string& title, Size frame);
    /// The installed view, or null.
    [[nodiscard]] static View* getView();
    /// Where the frame loop draws from now on; null draws nothing.
    static void installRenderer(Renderer* renderer);
    /// Takes `renderer` out of the frame loop if it is the one drawing (a shell may have put
    /// another in its place).
    static void uninstallRenderer(const Renderer* renderer);
    /// Asks the frame loop for frames of `seconds`; the application may ask for others.
    static void setFrameInterval(double seconds);
    /// The size of the game's world in design units.
    [[nodiscard]] static Size getDesignSize();

    std::string m_error;
    bool m_quitRequested = false;
    bool m_realTime = false;

private:
    struct QueuedTouch {
        TouchPhase phase;
        Vec2 location;
        int id;
    };
    std::vector<QueuedTouch> m_touches;
    int m_framesRun = 0;
};

// A new backend, step by step (engine/backends/<name>/, a floor of its own in
// engine/CMakeLists.txt that links engine_host and its system libraries; the frame loop
// itself is out of its reach):
//
//   class MyPlatform final : public Platform {
//   public:
//       bool launch(Application& app) override {
//           app.initGLContextAttrs();              // before the surface: it is made with them
//           // make the surface; on failure set m_error and return false
//           installView("Wingfire", frame);        // pixels of the phone's frame
//           installRenderer(&m_renderer);          // a Renderer of the backend's own
//           // Audio::setInstance(...) where the backend plays sound; RecordingAudio otherwise
//           return app.applicationDidFinishLaunching();
//       }
//       ~MyPlatform() override { uninstallRenderer(&m_renderer); }
//       void enterBackground() override { /* app->applicationDidEnterBackground() */ }
//       void enterForeground() override { /* app->applicationWillEnterForeground() */ }
//       // canSaveScreenshots() and saveScreenshot() where frames can be read back.
//
//   protected:
//       void pollEvents() override {
//           // the backend's own events: pointer -> dispatchTouch() in design units
//           // (View::convertFramePointToDesign), suspend/resume -> enterBackground/...,
//           // close -> requestQuit()
//       }
//   };
//
// step() is not the backend's: every backend runs the same frame. Then give the shell a way to
// choose it (shell/desktop/main.cpp makes the platform in one place) and add a test program
// for it in tests/CMakeLists.txt.

}  // namespace engine
