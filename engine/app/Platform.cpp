/*
 * Runs the game loop over a backend's step(), one frame at a time, until a quit, the frame limit
 * or the callback ends it. Within a step, the backend calls the two helpers at the end to deliver
 * queued touches and move the clock before the Director runs. Quits come from a member flag or a
 * process-wide signal flag, read through one test.
 */
#include "engine/app/Platform.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include "engine/app/Director.h"
#include "engine/core/Clock.h"

namespace engine {

namespace {

// Of the type a signal handler may write; nothing resets it, so after an interrupt a later run()
// ends at once.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int) { g_interrupted = 1; }

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Platform::Pacer::Pacer() : m_deadline(steadySeconds()) {}

void Platform::Pacer::wait(double interval) {
    interval = std::max(0.001, interval);
    m_deadline += interval;
    const double now = steadySeconds();
    // With an interval of 0.016 s, a frame 0.03 s late keeps its deadline and the next ones catch
    // up; past 0.064 s late, the deadline restarts from now.
    if (m_deadline > now) {
        std::this_thread::sleep_for(std::chrono::duration<double>(m_deadline - now));
    } else if (now - m_deadline > 4 * interval) {
        m_deadline = now;
    }
}

int Platform::run(int maxFrames, const std::function<bool(int frame)>& afterFrame) {
    Pacer pacer;
    int frames = 0;
    while (!isQuitRequested() && (maxFrames <= 0 || frames < maxFrames)) {
        step(1);
        // A quit during the step leaves that frame uncounted and skips the callback.
        if (isQuitRequested()) break;
        ++frames;
        if (afterFrame && !afterFrame(frames)) break;
        if (m_realTime) pacer.wait(Director::getInstance().getAnimationInterval());
    }
    return frames;
}

bool Platform::isQuitRequested() const { return m_quitRequested || g_interrupted != 0; }

void Platform::quitOnInterrupt() {
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

bool Platform::saveScreenshot(const std::string&) const { return false; }

void Platform::dispatchQueuedTouches() {
    std::vector<QueuedTouch> queue;
    // Swapped out first, so that a touch queued by a handler waits for the next dispatch instead
    // of growing the vector being walked.
    queue.swap(m_touches);
    EventDispatcher& dispatcher = Director::getInstance().getEventDispatcher();
    for (const QueuedTouch& touch : queue) {
        switch (touch.phase) {
            case Phase::Began:
                dispatcher.dispatchTouchBegan(touch.id, touch.location);
                break;
            case Phase::Moved:
                dispatcher.dispatchTouchMoved(touch.id, touch.location);
                break;
            case Phase::Ended:
                dispatcher.dispatchTouchEnded(touch.id, touch.location);
                break;
            case Phase::Cancelled:
                dispatcher.dispatchTouchCancelled(touch.id, touch.location);
                break;
        }
    }
}

void Platform::advanceClock(double seconds) {
    if (Director::getInstance().isAnimating()) Clock::advance(seconds);
}

}  // namespace engine
