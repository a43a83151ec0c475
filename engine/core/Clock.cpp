/*
 * Answers from one optional value: while it is set it is the time, otherwise the system clock is
 * read.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <cmath>

#include "engine/core/Singleton.h"

namespace engine {

std::optional<double> Clock::s_manualSeconds;

namespace {
// Singletons::resetAll() runs this, so a manual time does not outlast a reset.
const Singletons::ResetHook kRealClockOnReset{&Clock::setReal};
}

double Clock::now() {
    if (s_manualSeconds) return *s_manualSeconds;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Floor rounds down before the epoch too: -0.5 gives -1, where the cast alone would give 0.
std::time_t Clock::nowSeconds() { return static_cast<std::time_t>(std::floor(now())); }

std::tm Clock::localNow() {
    std::time_t t = nowSeconds();
    std::tm result{};
    localtime_r(&t, &result);
    return result;
}

void Clock::setManual(double unixSeconds) { s_manualSeconds = unixSeconds; }

void Clock::advance(double seconds) {
    if (s_manualSeconds) *s_manualSeconds += seconds;
}

void Clock::setReal() { s_manualSeconds.reset(); }

bool Clock::isManual() { return s_manualSeconds.has_value(); }

}  // namespace engine
