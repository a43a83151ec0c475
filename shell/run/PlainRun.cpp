/*
 * Drives the platform's frame loop and folds screenshot failures, both during the run and after
 * it, into one exit status.
 */
#include "PlainRun.h"

#include "ScreenshotPlan.h"
#include "engine/app/Platform.h"

namespace wingfire {

int runPlain(const CommandLine& line, engine::Platform& platform,
             const std::function<void()>& eachFrame) {
    int status = 0;
    ScreenshotPlan shots(line.screenshots);
    platform.run(line.frames, [&](int frame) {
        if (eachFrame) eachFrame();
        // A failed save doesn't stop the loop, so later screenshots are still tried.
        if (!shots.afterFrame(static_cast<std::uint64_t>(frame), platform)) status = 1;
        return true;
    });
    if (!shots.reportMissed()) status = 1;
    return status;
}

}  // namespace wingfire
