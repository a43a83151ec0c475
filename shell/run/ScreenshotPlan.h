#pragma once

#include <cstdint>
#include <vector>

#include "CommandLine.h"

namespace engine {
class Platform;
}

namespace wingfire {

/// The screenshots the command line asks for (--screenshot FRAME:FILE), each taken once, right
/// after its frame is drawn.
class ScreenshotPlan {
public:
    /// A plan for `requests`, none taken yet.
    explicit ScreenshotPlan(std::vector<ScreenshotRequest> requests);

    /// Whether a screenshot is asked of frame `frame` (counted from 1).
    [[nodiscard]] bool wantsFrame(std::uint64_t frame) const;
    /// Saves the screenshots of frame `frame`, which `platform` has just drawn, and says so on
    /// stderr. False when one of them could not be saved.
    bool afterFrame(std::uint64_t frame, const engine::Platform& platform);
    /// Names on stderr every screenshot whose frame was never drawn; false when there is one.
    [[nodiscard]] bool reportMissed() const;

private:
    std::vector<ScreenshotRequest> m_requests;
    std::vector<bool> m_taken;
};

}  // namespace wingfire
