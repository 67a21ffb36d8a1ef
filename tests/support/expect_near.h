#pragma once
// Component-wise closeness of vectors, for positions that come out of float arithmetic.
#include <gtest/gtest.h>

#include "platform/core/math.h"

namespace test {

inline void ExpectNear(const platform::Vector3& actual, const platform::Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace test
