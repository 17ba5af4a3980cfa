// Uniform random numbers for gameplay (seedable for tests and replays).
#pragma once

#include <cstdint>

namespace eng::Random {
void Seed(uint64_t seed);
// Uniform in [min, max] for floats.
float Range(float min, float max);
// Uniform in [min, max) for ints; returns min when max <= min.
int Range(int min, int max);
// Uniform in [0, 1].
float Value();
}  // namespace eng::Random
