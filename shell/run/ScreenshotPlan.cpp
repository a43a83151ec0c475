/*
 * Matches requested screenshots to drawn frames through two parallel vectors, the requests and
 * their taken flags, which share an index. afterFrame sets the flags as frames come and
 * reportMissed reads them, so it belongs after the last frame.
 */
#include "ScreenshotPlan.h"

#include <cstdio>
#include <utility>

#include "engine/app/Platform.h"

namespace wingfire {

// m_taken takes its size from m_requests, not from the moved-from parameter, so m_requests must
// stay declared first.
ScreenshotPlan::ScreenshotPlan(std::vector<ScreenshotRequest> requests)
    : m_requests(std::move(requests)), m_taken(m_requests.size(), false) {}

bool ScreenshotPlan::wantsFrame(std::uint64_t frame) const {
    for (const ScreenshotRequest& shot : m_requests) {
        if (static_cast<std::uint64_t>(shot.frame) == frame) return true;
    }
    return false;
}

bool ScreenshotPlan::afterFrame(std::uint64_t frame, const engine::Platform& platform) {
    bool saved = true;
    // No early exit: two requests for frame 5 with different files are both served in one call.
    for (std::size_t i = 0; i < m_requests.size(); ++i) {
        const ScreenshotRequest& shot = m_requests[i];
        if (m_taken[i] || static_cast<std::uint64_t>(shot.frame) != frame) continue;
        // Set before the save, so a failed one is neither retried nor later reported as never
        // drawn.
        m_taken[i] = true;
        if (platform.saveScreenshot(shot.file)) {
            std::fprintf(stderr, "wingfire: frame %d saved to %s\n", shot.frame, shot.file.c_str());
        } else {
            std::fprintf(stderr, "wingfire: cannot save frame %d to %s\n", shot.frame,
                         shot.file.c_str());
            saved = false;
        }
    }
    return saved;
}

bool ScreenshotPlan::reportMissed() const {
    bool none = true;
    for (std::size_t i = 0; i < m_requests.size(); ++i) {
        if (m_taken[i]) continue;
        std::fprintf(stderr, "wingfire: frame %d was never drawn, so %s was not saved\n",
                     m_requests[i].frame, m_requests[i].file.c_str());
        none = false;
    }
    return none;
}

}  // namespace wingfire
