#pragma once
// What the utility tests share: vector comparison and a seeded shared random source.
#include <gtest/gtest.h>

#include "platform/core/math.h"
#include "platform/core/random.h"
#include "support/expect_near.h"

namespace test::util {

using test::ExpectNear;

// Seeds the shared source for one test and reseeds it from a fixed value afterwards, so
// no test leans on the draws another one left behind.
class SeededShared {
public:
    explicit SeededShared(uint64_t seed) { platform::Random::InitState(seed); }
    ~SeededShared() { platform::Random::InitState(0x5EED); }
};

}  // namespace test::util
