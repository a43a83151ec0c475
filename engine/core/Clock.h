#pragma once

#include <ctime>
#include <optional>

namespace engine {

/// The engine's wall clock and local time. Real time by default; tests, replays and the control
/// channel set a fixed start and advance it with the frames, so time-seeded draws and the reward
/// clock are reproducible.
class Clock {
public:
    /// Seconds since the Unix epoch (fractional).
    [[nodiscard]] static double now();
    /// Whole seconds since the Unix epoch, as the standard time() gives them.
    [[nodiscard]] static std::time_t nowSeconds();
    /// The current local calendar time.
    [[nodiscard]] static std::tm localNow();
    /// Makes the clock manual, standing at `unixSeconds` until advanced.
    static void setManual(double unixSeconds);
    /// Moves a manual clock forward; does nothing to the real clock.
    static void advance(double seconds);
    /// Returns to the real clock.
    static void setReal();
    /// Whether the clock is manual.
    [[nodiscard]] static bool isManual();

private:
    static std::optional<double> s_manualSeconds;
};

/// The rounding allowance of the engine's timed things (actions, timers, cross-fades, scrolls):
/// their clocks add up frame times in double precision and reach an end within it, so that
/// sixty frames of 1/60 s make exactly one second.
inline constexpr double kTimeAllowance = 1e-6;

/// Whether a clock at `elapsed` has reached `end`, within the rounding allowance.
[[nodiscard]] constexpr bool hasReached(double elapsed, double end) {
    return elapsed + kTimeAllowance >= end;
}

}  // namespace engine
