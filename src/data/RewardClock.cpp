#include "data/RewardClock.h"

#include <limits>

#include "engine/platform/KeyValueStore.h"

namespace {

// Whole minutes of the calendar time, as the reward counts them.
std::tm minuteOf(const std::tm& time) {
    std::tm minute{};
    minute.tm_year = time.tm_year;
    minute.tm_mon = time.tm_mon;
    minute.tm_mday = time.tm_mday;
    minute.tm_wday = time.tm_wday;
    minute.tm_yday = time.tm_yday;
    minute.tm_hour = time.tm_hour;
    minute.tm_min = time.tm_min;
    minute.tm_sec = 0;
    minute.tm_isdst = 0;
    return minute;
}

// The local calendar time of the last claim as stored, with seconds 0 and no daylight saving.
std::tm storedClaimTime() {
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    std::tm stored{};
    stored.tm_year = store.getIntegerForKey("year", 0);
    stored.tm_mon = store.getIntegerForKey("month", 0);
    stored.tm_mday = store.getIntegerForKey("day", 0);
    stored.tm_wday = store.getIntegerForKey("wday", 0);
    stored.tm_yday = store.getIntegerForKey("yday", 0);
    stored.tm_hour = store.getIntegerForKey("hour", 0);
    stored.tm_min = store.getIntegerForKey("minute", 0);
    stored.tm_sec = 0;
    stored.tm_isdst = 0;
    return stored;
}

// Whether `stored` is the time of a claim: nothing stored reads as the year 1900, and no claim
// is older than 1970.
bool isClaim(const std::tm& stored) { return stored.tm_year >= 70; }

}  // namespace

bool RewardClock::hasBeenClaimed() { return isClaim(storedClaimTime()); }

double RewardClock::minutesSinceLastClaim(const std::tm& now) {
    std::tm stored = storedClaimTime();
    std::tm current = minuteOf(now);
    const std::time_t storedSeconds = std::mktime(&stored);
    const std::time_t currentSeconds = std::mktime(&current);
    // Nothing stored reads as the year 1900, which a 32-bit time_t (the browser's) cannot hold:
    // the first claim is the full reward on every platform.
    if (!isClaim(stored)) return std::numeric_limits<double>::infinity();
    return std::difftime(currentSeconds, storedSeconds) / 60.0;
}

void RewardClock::storeClaim(const std::tm& now) {
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey("year", now.tm_year);
    store.setIntegerForKey("month", now.tm_mon);
    store.setIntegerForKey("day", now.tm_mday);
    store.setIntegerForKey("wday", now.tm_wday);
    store.setIntegerForKey("yday", now.tm_yday);
    store.setIntegerForKey("hour", now.tm_hour);
    store.setIntegerForKey("minute", now.tm_min);
    store.flush();
}
