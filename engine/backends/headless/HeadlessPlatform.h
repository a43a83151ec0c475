#pragma once

#include "engine/app/Platform.h"
#include "engine/core/Types.h"
#include "engine/render/Renderer.h"

namespace engine {

/// Runs the engine with no window: a renderer that draws nothing but counts, and touches queued
/// by the caller and dispatched at the start of the next frame. Tests and `--headless` runs
/// drive it frame by frame, each frame of the interval the game asked for, as on every backend.
/// A manual engine clock advances with the frames. Nothing is drawn to pixels, so there are no
/// screenshots; the audio is whatever the process has installed.
class HeadlessPlatform : public Platform {
public:
    /// A platform with a frame of `frameSize` pixels that asks the frame loop for frames of
    /// `frameTime` seconds when it installs (an application may ask for others at launch).
    explicit HeadlessPlatform(Size frameSize = {1080, 1920}, double frameTime = 1.0 / 60.0);
    ~HeadlessPlatform() override;

    /// Installs the view and renderer, asks the application for its context attributes and
    /// launches it. Returns what the application's launch returned.
    bool launch(Application& application) override;
    /// Installs the view and renderer without an application (engine tests).
    void install();

    /// Runs as many frames of the frame interval as `seconds` covers (rounded to the nearest
    /// frame).
    void advance(double seconds);

    /// Queues a press and, one frame later, a release at the same point; runs both frames.
    void tap(Vec2 location);

    /// Tells the application that the app went to the background / came back.
    void enterBackground() override;
    void enterForeground() override;

    [[nodiscard]] Size getFrameSize() const { return m_frameSize; }
    [[nodiscard]] NullRenderer& getRenderer() { return m_renderer; }

private:
    Size m_frameSize;
    double m_frameTime;
    NullRenderer m_renderer;
    Application* m_application = nullptr;
};

}  // namespace engine
