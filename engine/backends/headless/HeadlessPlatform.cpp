/*
 * Runs an application against a renderer that only counts, in frames stepped by the caller.
 * install() registers a pointer to the member renderer, and the destructor withdraws it before
 * that member is destroyed.
 */
#include "engine/backends/headless/HeadlessPlatform.h"

#include <cmath>

#include "engine/app/Application.h"

namespace engine {

HeadlessPlatform::HeadlessPlatform(Size frameSize, double frameTime)
    : m_frameSize(frameSize), m_frameTime(frameTime) {}

HeadlessPlatform::~HeadlessPlatform() { uninstallRenderer(&m_renderer); }

void HeadlessPlatform::install() {
    installView("Wingfire", m_frameSize);
    installRenderer(&m_renderer);
    setFrameInterval(m_frameTime);
}

bool HeadlessPlatform::launch(Application& application) {
    // Kept without ownership for the later background and foreground calls, so the application
    // must outlive them.
    m_application = &application;
    application.initGLContextAttrs();
    install();
    return application.applicationDidFinishLaunching();
}

void HeadlessPlatform::advance(double seconds) {
    const double interval = getFrameInterval();
    // At an interval of 1/60, 0.02 seconds is 1.2 frames and runs 1.
    if (interval > 0) step(static_cast<int>(std::lround(seconds / interval)));
}

void HeadlessPlatform::tap(Vec2 location) {
    touchBegan(location);
    step();
    touchEnded(location);
    step();
}

void HeadlessPlatform::enterBackground() {
    if (m_application) m_application->applicationDidEnterBackground();
}

void HeadlessPlatform::enterForeground() {
    if (m_application) m_application->applicationWillEnterForeground();
}

}  // namespace engine
