#include "engine/core/Random.h"

#include <cstdint>

namespace engine::random {
namespace {

// r[i] = r[i - 31] + r[i - 3] (mod 2^32), seeded by the Park-Miller generator; the first 310
// numbers are dropped and each result is r[i] >> 1, as GNU libc's TYPE_3 random() does.
constexpr int kLag = 31;
constexpr int kShortLag = 3;
constexpr int kRing = 34;
constexpr int kDropped = 310;

struct State {
    std::uint32_t ring[kRing] = {};
    int index = 0;  // the next i, modulo kRing
    bool seeded = false;
};

State& state() {
    static State s;
    return s;
}

std::uint32_t step(State& s) {
    const std::uint32_t value =
        s.ring[(s.index + kRing - kLag) % kRing] + s.ring[(s.index + kRing - kShortLag) % kRing];
    s.ring[s.index] = value;
    s.index = (s.index + 1) % kRing;
    return value;
}

}  // namespace

void seed(unsigned value) {
    State& s = state();
    if (value == 0) value = 1;
    std::int32_t word = static_cast<std::int32_t>(value);
    s.ring[0] = static_cast<std::uint32_t>(word);
    for (int i = 1; i < kLag; ++i) {
        // 16807 * word % (2^31 - 1) without overflow (Schrage's method), as libc computes it.
        const std::int32_t hi = word / 127773;
        const std::int32_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        s.ring[i] = static_cast<std::uint32_t>(word);
    }
    for (int i = kLag; i < kRing; ++i) s.ring[i] = s.ring[i - kLag];
    s.index = 0;
    s.seeded = true;
    for (int i = 0; i < kDropped; ++i) step(s);
}

int next() {
    State& s = state();
    if (!s.seeded) seed(1);
    return static_cast<int>(step(s) >> 1);
}

}  // namespace engine::random
