#pragma once

namespace engine::random {

/// The largest number next() gives.
constexpr int kMax = 2147483647;

/// Starts the game's sequence of random numbers anew from a seed (0 counts as 1). Before the
/// first call the seed is 1.
void seed(unsigned seed);
/// The next number of the sequence, from 0 to kMax.
///
/// One process-wide sequence, the same on every platform: C's rand() differs from one C library
/// to the next, and a run recorded on the desktop must replay the same in the browser. It is the
/// additive feedback generator of GNU libc's rand(), so a seed gives the numbers that rand()
/// gave with it on the desktop. Main thread only.
int next();

}  // namespace engine::random
