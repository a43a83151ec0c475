/*
 * Drives the Director without a window: install() hands it a view, this object's own renderer and
 * the frame interval, and step() then runs the main loop in frames of fixed length. advance() and
 * tap() both go through step().
 */
#include "engine/backends/headless/HeadlessPlatform.h"

#include <cmath>

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/render/View.h"

namespace engine {

HeadlessPlatform::HeadlessPlatform(Size frameSize, double frameTime)
    : m_frameSize(frameSize), m_frameTime(frameTime) {}

HeadlessPlatform::~HeadlessPlatform() {
    Director& director = Director::getInstance();
    // The renderer dies with this object, so the Director must let go of it; one installed by
    // someone else since stays.
    if (director.getRenderer() == &m_renderer) director.setRenderer(nullptr);
}

void HeadlessPlatform::install() {
    Director& director = Director::getInstance();
    if (!director.getOpenGLView()) director.setOpenGLView(View::create("Wingfire", m_frameSize));
    director.getOpenGLView()->setFrameSize(m_frameSize);
    director.setRenderer(&m_renderer);
    director.setAnimationInterval(m_frameTime);
}

bool HeadlessPlatform::launch(Application& application) {
    m_application = &application;
    application.initGLContextAttrs();
    install();
    return application.applicationDidFinishLaunching();
}

void HeadlessPlatform::step(int frames) {
    Director& director = Director::getInstance();
    // A quit requested during a frame drops the remaining ones.
    for (int i = 0; i < frames && !isQuitRequested(); ++i) {
        dispatchQueuedTouches();
        advanceClock(m_frameTime);
        director.mainLoop(static_cast<float>(m_frameTime));
    }
}

void HeadlessPlatform::advance(double seconds) {
    // At 1/60 s per frame, 0.5 s gives 30 frames, while 0.005 s rounds to none.
    step(static_cast<int>(std::lround(seconds / m_frameTime)));
}

void HeadlessPlatform::tap(Vec2 location) {
    touchBegan(location);
    // Without this frame, press and release would be dispatched together.
    step();
    touchEnded(location);
    step();
}

void HeadlessPlatform::enterBackground() {
    // Null when only install() was called.
    if (m_application) m_application->applicationDidEnterBackground();
}

void HeadlessPlatform::enterForeground() {
    if (m_application) m_application->applicationWillEnterForeground();
}

}  // namespace engine
