/*
 * Supplies the shared random sequence, independent seeded ones and seeds for generators that
 * should differ between runs. All draws come from RandomGenerator::NextU64; Below turns them into
 * unbiased integers, on which the ranges and the shared float are built.
 */
#include "platform/core/random.h"

#include <chrono>

namespace platform {
namespace {

// Advances `x` in place, so Seed gets a different word from each successive call.
uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// `k` must lie in 1..63, since 0 would shift by 64, which is undefined.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// 2^24 + 1 equally likely values 0, 1/2^24, ..., 1: every one an exact float.
constexpr uint64_t kInclusiveSteps = (1ull << 24);

}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
    for (uint64_t& word : state_) word = SplitMix64(seed);
}

uint64_t RandomGenerator::NextU64() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    // Saved before state_[1] changes; the updates below depend on their order, as later ones use
    // words already altered.
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

uint64_t RandomGenerator::Below(uint64_t bound) {
    if (bound == 0) return 0;
    // Rejection of the short last bucket keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    // With bound 10 the limit is 18446744073709551610, a multiple of 10, so only the top six
    // values are drawn again.
    uint64_t draw;
    do {
        draw = NextU64();
    } while (draw >= limit);
    return draw % bound;
}

// Until InitState is called this runs from the default seed, giving the same sequence in each run.
RandomGenerator& Random::Shared() {
    static RandomGenerator shared;
    return shared;
}

void Random::InitState(uint64_t seed) { Shared().Seed(seed); }

namespace {
struct ClockSeeds {
    bool repeatable = false;
    RandomGenerator generator;
};
ClockSeeds& Seeds() {
    static ClockSeeds seeds;
    return seeds;
}
}  // namespace

uint64_t Random::ClockSeed() {
    if (Seeds().repeatable) return Seeds().generator.NextU64();
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

void Random::MakeClockSeedsRepeatable(uint64_t seed) {
    Seeds().repeatable = true;
    Seeds().generator.Seed(seed ^ 0xC10C5EEDull);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first because max - min can overflow an int. Range(2, 5) has span 3 and yields 2, 3
    // or 4.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Shared().Below(span)));
}

float Random::value() {
    return static_cast<float>(Shared().Below(kInclusiveSteps + 1)) / static_cast<float>(kInclusiveSteps);
}

float Random::Range(float min, float max) {
    const float t = value();
    if (t >= 1.0f) return max;  // min + (max - min) * 1 may round away from max
    return min + (max - min) * t;
}

double SeededRandom::NextDouble() {
    // The shift keeps 53 bits, which a double holds exactly; dividing by 2^53 leaves the largest
    // result just below 1.
    return static_cast<double>(generator_.NextU64() >> 11) * (1.0 / 9007199254740992.0);
}

int SeededRandom::Next(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(generator_.Below(span)));
}

}  // namespace platform
