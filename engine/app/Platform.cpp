/*
 * Runs the game frame by frame for a backend: run() repeats single steps until a quit, the frame
 * limit or the callback ends it. Each step polls events, delivers queued touches, moves the clock
 * and then calls the Director's main loop. The view, renderer and interval are held by the
 * Director singleton, not by the platform. The signal handler shares two process-wide flags with
 * this code, and isQuitRequested() joins one of them with the platform's own.
 */
#include "engine/app/Platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include "engine/app/Director.h"
#include "engine/core/Clock.h"
#include "engine/render/View.h"

namespace engine {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

// Where standard input goes once an interrupt ends it; -1 while it is not to end.
volatile std::sig_atomic_t g_endOfInput = -1;

extern "C" void onInterrupt(int) {
    g_interrupted = 1;
    // dup2 is safe in a handler; the input then reads as ended, however it was waited on.
    if (g_endOfInput >= 0) ::dup2(static_cast<int>(g_endOfInput), 0);
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Platform::Pacer::Pacer() : m_deadline(steadySeconds()) {}

void Platform::Pacer::wait(double interval) {
    interval = std::max(0.001, interval);
    // Added to the previous deadline and not to the present time, so small oversleeps do not add
    // up over many frames.
    m_deadline += interval;
    const double now = steadySeconds();
    if (m_deadline > now) {
        std::this_thread::sleep_for(std::chrono::duration<double>(m_deadline - now));
    } else if (now - m_deadline > 4 * interval) {
        // Lateness up to four intervals is kept, and later waits make it good by not sleeping.
        // With an interval of 0.1, a deadline of 10.1 and a time of 10.6, the lag of 0.5 exceeds
        // 0.4 and the schedule restarts at 10.6.
        m_deadline = now;
    }
}

void Platform::step(int frames) {
    for (int i = 0; i < frames && !isQuitRequested(); ++i) {
        pollEvents();
        dispatchQueuedTouches();
        // A close among the events ends the run before its frame: nothing more is animated.
        if (isQuitRequested()) break;
        const double interval = getFrameInterval();
        advanceClock(interval);
        Director::getInstance().mainLoop(static_cast<float>(interval));
        ++m_framesRun;
    }
    finishStep();
}

double Platform::getFrameInterval() { return Director::getInstance().getAnimationInterval(); }

int Platform::run(int maxFrames, const std::function<bool(int frame)>& afterFrame) {
    Pacer pacer;
    int frames = 0;
    while (!isQuitRequested() && (maxFrames <= 0 || frames < maxFrames)) {
        step(1);
        if (isQuitRequested()) break;
        ++frames;
        if (afterFrame && !afterFrame(frames)) break;
        if (m_realTime) pacer.wait(getFrameInterval());
    }
    return frames;
}

// The interrupt flag belongs to the process and is not cleared again, so after one signal every
// platform reports a quit.
bool Platform::isQuitRequested() const { return m_quitRequested || g_interrupted != 0; }

void Platform::quitOnInterrupt(bool endInput) {
    if (endInput && g_endOfInput < 0) {
        // Opened ahead of time so that the handler needs only dup2; a repeated call finds the
        // descriptor set and opens no second one.
        const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (devNull >= 0) g_endOfInput = devNull;
    }
    // Without SA_RESTART, so that a read waiting on the input returns at once.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool Platform::saveScreenshot(const std::string&) const { return false; }

void Platform::dispatchQueuedTouches() {
    std::vector<QueuedTouch> queue;
    // Emptied before dispatch, so a touch queued by a handler waits for the next dispatch and
    // cannot disturb the vector being walked.
    queue.swap(m_touches);
    for (const QueuedTouch& touch : queue) dispatchTouch(touch.phase, touch.id, touch.location);
}

void Platform::dispatchTouch(TouchPhase phase, int id, Vec2 location) {
    Director::getInstance().getEventDispatcher().dispatchTouch(phase, id, location);
}

void Platform::advanceClock(double seconds) {
    if (Director::getInstance().isAnimating()) Clock::advance(seconds);
}

View* Platform::installView(const std::string& title, Size frame) {
    Director& director = Director::getInstance();
    // The title matters only when the view is created; an existing view just gets the new frame
    // size.
    if (!director.getOpenGLView()) director.setOpenGLView(View::create(title, frame));
    director.getOpenGLView()->setFrameSize(frame);
    return director.getOpenGLView();
}

View* Platform::getView() { return Director::getInstance().getOpenGLView(); }

void Platform::installRenderer(Renderer* renderer) {
    Director::getInstance().setRenderer(renderer);
}

void Platform::uninstallRenderer(const Renderer* renderer) {
    Director& director = Director::getInstance();
    if (renderer != nullptr && director.getRenderer() == renderer) director.setRenderer(nullptr);
}

void Platform::setFrameInterval(double seconds) {
    Director::getInstance().setAnimationInterval(seconds);
}

Size Platform::getDesignSize() { return Director::getInstance().getWinSize(); }

}  // namespace engine
