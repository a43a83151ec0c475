#pragma once

#include <ctime>

/// The idle reward's clock: the local calendar time, to the minute, of the last claim, kept in
/// the store's "year", "month", "day", "wday", "yday", "hour" and "minute" entries.
class RewardClock {
public:
    RewardClock() = delete;

    /// Minutes from the last claim (never claimed: the zero calendar time) to `now`, both taken
    /// to the whole minute with no daylight saving.
    [[nodiscard]] static double minutesSinceLastClaim(const std::tm& now);
    /// Stores `now` as the time of the claim, to the minute, and flushes the store.
    static void storeClaim(const std::tm& now);
    /// Whether a claim's time is stored: a reward was claimed at least once.
    [[nodiscard]] static bool hasBeenClaimed();
};
