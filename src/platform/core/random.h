#pragma once
// Random numbers. `Random` is the shared source the game draws from; the app seeds it (from
// the clock unless told otherwise) and the game never does. `SeededRandom` is a generator of
// its own for code that must not disturb the shared sequence.
#include <cstdint>

namespace platform {

// xoshiro256** with splitmix64 seeding: fast, small state, good statistics.
class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64();
    // Uniform integer in [0, bound), unbiased; 0 when bound is 0.
    uint64_t Below(uint64_t bound);

private:
    uint64_t state_[4];
};

class Random {
public:
    static void InitState(uint64_t seed);
    // Integer in [min, max); min when max <= min.
    static int Range(int min, int max);
    // Float in [min, max], both ends reachable.
    static float Range(float min, float max);
    // Float in [0, 1], both ends reachable.
    static float value();
    static RandomGenerator& Shared();

    // A seed for a generator that must differ from run to run: from the clock, or, once a run
    // has asked for repeatable seeds (a seeded headless run), a fresh value drawn from that seed,
    // so repeated loads still differ but the run as a whole can be replayed.
    static uint64_t ClockSeed();
    static void MakeClockSeedsRepeatable(uint64_t seed);
};

// A separately seeded generator: doubles in [0, 1) and integers in [min, max).
class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed) : generator_(seed) {}
    double NextDouble();
    int Next(int min, int max);

private:
    RandomGenerator generator_;
};

}  // namespace platform
