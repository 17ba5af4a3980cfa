/*
 * One 64-bit Mersenne Twister, seeded from the system on first use, feeds all these functions.
 */
#include "engine/core/Random.h"

#include <random>

namespace eng::Random {
namespace {
std::mt19937_64& Gen() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}
}  // namespace

void Seed(uint64_t seed) { Gen().seed(seed); }

float Range(float min, float max) {
    if (max < min) std::swap(min, max);
    // The distribution leaves out its upper bound, so the next float above max lets max come up.
    return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.0f))(Gen());
}

int Range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(Gen());
}

float Value() { return Range(0.0f, 1.0f); }

}  // namespace eng::Random
