// The shared random source's ranges, and repeatability from a seed.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/random.h"

namespace {

using platform::Random;
using platform::SeededRandom;

TEST(SharedRandom, IntegerRangeExcludesTheTopAndReachesEveryValue) {
    Random::InitState(42);
    std::set<int> seen;
    // Five values are possible, so 2000 draws leave practically no chance of missing one, and the
    // fixed seed keeps the outcome the same from run to run.
    for (int i = 0; i < 2000; ++i) {
        const int value = Random::Range(-2, 3);
        ASSERT_GE(value, -2);
        ASSERT_LT(value, 3);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Random::Range(4, 4), 4) << "an empty range gives its minimum";
    // A reversed range also gives its first argument, 7, rather than a value between the two.
    EXPECT_EQ(Random::Range(7, 3), 7);
}

TEST(SharedRandom, FloatRangeStaysInsideBothEnds) {
    Random::InitState(7);
    // Both start far outside the range on the wrong side, so the first draw replaces them.
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 20000; ++i) {
        const float value = Random::Range(-5.0f, 5.0f);
        ASSERT_GE(value, -5.0f);
        ASSERT_LE(value, 5.0f);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    EXPECT_LT(low, -4.99f);
    EXPECT_GT(high, 4.99f);
}

TEST(SharedRandom, SameSeedSameSequence) {
    Random::InitState(123);
    const float a = Random::Range(0.0f, 1.0f);
    const int b = Random::Range(0, 1000);
    // The draws after reseeding repeat the first pair in the same order, float then int, because
    // each draw moves the shared state on.
    Random::InitState(123);
    EXPECT_EQ(Random::Range(0.0f, 1.0f), a);
    EXPECT_EQ(Random::Range(0, 1000), b);
}

TEST(SeededRandomGenerator, DoublesInTheHalfOpenUnitRangeAndIndependentOfTheSharedSource) {
    SeededRandom first(99), second(99);
    Random::InitState(1);
    for (int i = 0; i < 1000; ++i) {
        const double value = first.NextDouble();
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
        Random::Range(0, 10);  // draws from the shared source do not disturb it
        ASSERT_EQ(second.NextDouble(), value);
    }
    EXPECT_NE(SeededRandom(1).NextDouble(), SeededRandom(2).NextDouble());
}

}  // namespace
