#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

class Application;

/// What a backend gives the program that runs the game on it: the surface and the launch, the
/// frames, the input, the drawing and its screenshots, the audio and the clock. The headless
/// and the SDL backends implement it; a new one starts from the template at the end of this
/// file. Main thread only; one platform at a time.
///
/// One frame, as step() runs it: the backend's own input first (window events), then the
/// touches queued here, in order, through the touch dispatcher; then a manual Clock moves on by
/// the frame time while the game animates; then the Director runs the frame. So the same
/// queued input, seed and clock give the same run on every backend.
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
    /// Runs `frames` frames of the Director's interval, fewer when a quit is asked for.
    virtual void step(int frames = 1) = 0;
    /// Runs frames until a quit is asked for or `maxFrames` frames have run (0: no limit),
    /// keeping real time when isRealTime(). `afterFrame` gets the number of the frame just run
    /// (from 1); returning false from it ends the loop. Returns the number of frames run.
    int run(int maxFrames, const std::function<bool(int frame)>& afterFrame = {});

    /// Queue a touch at a point in design units for the start of the next frame.
    void touchBegan(Vec2 location, int id = 0) {
        m_touches.push_back({Phase::Began, location, id});
    }
    void touchMoved(Vec2 location, int id = 0) {
        m_touches.push_back({Phase::Moved, location, id});
    }
    void touchEnded(Vec2 location, int id = 0) {
        m_touches.push_back({Phase::Ended, location, id});
    }
    void touchCancelled(Vec2 location, int id = 0) {
        m_touches.push_back({Phase::Cancelled, location, id});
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
    /// Sends the queued touches through the dispatcher, in order, and empties the queue.
    void dispatchQueuedTouches();
    /// Moves a manual clock on by `seconds` while the Director animates.
    static void advanceClock(double seconds);

    std::string m_error;
    bool m_quitRequested = false;
    bool m_realTime = false;

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    struct QueuedTouch {
        Phase phase;
        Vec2 location;
        int id;
    };
    std::vector<QueuedTouch> m_touches;
};

// A new backend, step by step (engine/backends/<name>/, a floor of its own in
// engine/CMakeLists.txt that links engine_app and its system libraries):
//
//   class MyPlatform final : public Platform {
//   public:
//       bool launch(Application& app) override {
//           app.initGLContextAttrs();              // before the surface: it is made with them
//           // make the surface; on failure set m_error and return false
//           Director& director = Director::getInstance();
//           if (!director.getOpenGLView()) director.setOpenGLView(View::create("Wingfire", frame));
//           director.getOpenGLView()->setFrameSize(frame);   // pixels of the phone's frame
//           director.setRenderer(&m_renderer);     // a Renderer of the backend's own
//           // Audio::setInstance(...) where the backend plays sound; RecordingAudio otherwise
//           return app.applicationDidFinishLaunching();
//       }
//       void step(int frames) override {
//           for (int i = 0; i < frames && !isQuitRequested(); ++i) {
//               // the backend's own events: pointer -> dispatcher touches in design units
//               // (View::convertFramePointToDesign), suspend/resume -> enterBackground/...,
//               // close -> requestQuit()
//               dispatchQueuedTouches();
//               const double dt = Director::getInstance().getAnimationInterval();
//               advanceClock(dt);
//               Director::getInstance().mainLoop(static_cast<float>(dt));
//           }
//       }
//       void enterBackground() override { /* app->applicationDidEnterBackground() */ }
//       void enterForeground() override { /* app->applicationWillEnterForeground() */ }
//       // canSaveScreenshots() and saveScreenshot() where frames can be read back.
//   };
//
// Then give the shell a way to choose it (shell/desktop/main.cpp makes the platform in one
// place) and add a test program for it in tests/CMakeLists.txt that links only its floor.

}  // namespace engine
