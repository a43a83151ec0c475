/*
 * Takes a remainder of the shared generator; empty ranges consume no draw.
 */
#include "battle/actors/CRandom.h"

#include "engine/core/Random.h"

int CRandom::below(int bound) { return bound > 0 ? engine::random::next() % bound : 0; }
