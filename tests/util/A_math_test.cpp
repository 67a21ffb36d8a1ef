// Vectors, numbers and angles of the utility class.
#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "util/A.h"
#include "util_test_support.h"
#include "support/case_names.h"

namespace {

using platform::Vector3;
using test::util::ExpectNear;

// Calls the static helpers of A with fixed inputs and compares the results with values worked out
// by hand. Exact equality is used where the arithmetic has to come out exact, a small tolerance
// where rounding is expected. The scalar and integer checks are tables of cases run by one
// parameterised test each, while the geometry checks rebuild the expected shape from the
// arguments. These tests set up neither an engine nor a random seed, so their order does not
// matter.
TEST(AVectors, ChangeAndNullifyReplaceOnlyTheirComponents) {
    const Vector3 v{1, 2, 3};
    EXPECT_EQ(A::ChangeX(9, v), Vector3(9, 2, 3));
    EXPECT_EQ(A::ChangeY(9, v), Vector3(1, 9, 3));
    EXPECT_EQ(A::ChangeZ(9, v), Vector3(1, 2, 9));
    EXPECT_EQ(A::ChangeXY(8, 9, v), Vector3(8, 9, 3));
    EXPECT_EQ(A::ChangeXZ(8, 9, v), Vector3(8, 2, 9));
    EXPECT_EQ(A::ChangeYZ(5, 6, v), Vector3(1, 5, 6));
    EXPECT_EQ(A::NullifyX(v), Vector3(0, 2, 3));
    EXPECT_EQ(A::NullifyY(v), Vector3(1, 0, 3));
    EXPECT_EQ(A::NullifyZ(v), Vector3(1, 2, 0));
}

// At t = 0 and t = 1 the weights of the other control points become exactly 0, so the ends are
// compared exactly and only the midpoints with a tolerance. Extrapolation shows in Lerp: halfway
// past c, 2 * 1.5 = 3 in both x and y.
TEST(AVectors, CurvesRunThroughTheirEndsAndExtrapolateOutsideZeroToOne) {
    const Vector3 a{0, 0, 0}, b{0, 2, 0}, c{2, 2, 0}, d{2, 0, 0};
    EXPECT_EQ(A::Median(a, c), Vector3(1, 1, 0));
    EXPECT_EQ(A::Lerp(a, c, 1.5f), Vector3(3, 3, 0)) << "t is not clamped";
    EXPECT_EQ(A::QuadraticLerp(a, b, c, 0), a);
    EXPECT_EQ(A::QuadraticLerp(a, b, c, 1), c);
    // The quadratic Bezier midpoint: a/4 + b/2 + c/4.
    ExpectNear(A::QuadraticLerp(a, b, c, 0.5f), {0.5f, 1.5f, 0});
    EXPECT_EQ(A::CubicCurve(a, b, c, d, 0), a);
    EXPECT_EQ(A::CubicCurve(a, b, c, d, 1), d);
    // (a + 3b + 3c + d) / 8.
    ExpectNear(A::CubicCurve(a, b, c, d, 0.5f), {1, 1.5f, 0});
}

// The field actual holds a finished result: the calls into A run while the table of cases is
// built, before the body of the test that checks them. The names go to the suite's name generator,
// and GoogleTest needs them unique and made of letters, digits and underscores.
struct ScalarCase {
    const char* name;
    float actual;
    float expected;
};

class AScalars : public ::testing::TestWithParam<ScalarCase> {};

// A NaN result fails here, because no comparison with NaN holds. The empty-span cases rely on
// that.
TEST_P(AScalars, GiveTheExpectedValue) { EXPECT_NEAR(GetParam().actual, GetParam().expected, 1e-4f); }

// Some cases traced: Remap(2.5, 0, 10, 1, -1) is a quarter of the way from 1 to -1, so 1 - 0.5 =
// 0.5. RepN takes the sign of its span: 10 over -360 becomes 10 - 360 = -350. RepAB(25, 20, 10)
// runs down from 20 in a span of 10, which puts 25 at 15. Rep(-100, 90, true) covers 90 to 450, so
// -100 + 360 = 260. EngineOrReal with true is 90 minus the angle, wrapped to a positive one: 180
// gives -90, then 270.
INSTANTIATE_TEST_SUITE_P(
    A, AScalars,
    ::testing::Values(ScalarCase{"SpikeAtZero", A::Spike(0), 0}, ScalarCase{"SpikeAtOne", A::Spike(1), 0},
                      ScalarCase{"SpikeAtHalf", A::Spike(0.5f), 1}, ScalarCase{"SpikeAtQuarter", A::Spike(0.25f), 0.25f},
                      ScalarCase{"SpikeAtThreeQuarters", A::Spike(0.75f), 0.25f},
                      ScalarCase{"EaseIn", A::EaseIn(0.5f), 0.25f},
                      ScalarCase{"RemapInside", A::Remap(5, 0, 10, 100, 200), 150},
                      ScalarCase{"RemapOutsideIsNotClamped", A::Remap(20, 0, 10, 100, 200), 300},
                      ScalarCase{"RemapReversedTarget", A::Remap(2.5f, 0, 10, 1, -1), 0.5f},
                      ScalarCase{"Atan2", A::Atan2(1, 1), 45}, ScalarCase{"Atan2Behind", A::Atan2(0, -1), 180},
                      // ---- wrapping angles ----
                      ScalarCase{"NormalAngleOneStepOnly", A::NormalAngle(540), 180},
                      ScalarCase{"NormalAngleAt180", A::NormalAngle(180), 180},
                      ScalarCase{"NormalAngleAbove180", A::NormalAngle(270), -90},
                      ScalarCase{"RepNPositiveSpan", A::RepN(370, 360), 10},
                      ScalarCase{"RepNNegativeSpan", A::RepN(10, -360), -350},
                      ScalarCase{"RepNNegativeInput", A::RepN(-30, 360), 330},
                      ScalarCase{"RepNEmptySpanGivesZeroNotNaN", A::RepN(7, 0), 0},
                      ScalarCase{"RepABUpwards", A::RepAB(5, 10, 20), 15},
                      ScalarCase{"RepABDownwards", A::RepAB(25, 20, 10), 15},
                      ScalarCase{"RepABEmptySpanIsItsStart", A::RepAB(5, 3, 3), 3},
                      ScalarCase{"RepClockwise", A::Rep(370, 0, true), 10},
                      ScalarCase{"RepCounterClockwise", A::Rep(10, 0, false), -350},
                      ScalarCase{"RepFromAnOffsetStart", A::Rep(-100, 90, true), 260},
                      ScalarCase{"EngineOrRealZero", A::EngineOrReal(0, true), 90},
                      ScalarCase{"EngineOrReal180", A::EngineOrReal(180, true), 270},
                      ScalarCase{"EngineOrRealIsItsOwnInverse", A::EngineOrReal(A::EngineOrReal(30, true), true), 30},
                      ScalarCase{"RealWrapsNegative", A::EngineOrReal(-90, false), 270},
                      ScalarCase{"LookForwardEngine", A::LookForward({0, 0, 0}, {0, 1, 5}, true), 0},
                      ScalarCase{"LookForwardReal", A::LookForward({0, 0, 0}, {0, 1, 5}, false), 90},
                      ScalarCase{"LookForwardIgnoresZ", A::LookForward({1, 1, -9}, {2, 2, 40}, false), 45}),
    test::CaseNames{});

TEST(AScalarEdges, RadDegIsTheSinglePrecisionConstant) { EXPECT_EQ(A::RadDeg, 57.29578f); }

TEST(AScalarEdges, SignOfABool) {
    EXPECT_EQ(A::Sign(true), 1);
    EXPECT_EQ(A::Sign(false), -1);
}

// The source runs from 2 to 2, so there is no length to divide by, and the result is infinite or
// NaN. A caller has to rule out an empty source span itself, whereas RepN answers an empty span
// with 0.
TEST(AScalarEdges, RemapOfAnEmptySourceSpanIsNotFinite) {
    EXPECT_FALSE(std::isfinite(A::Remap(1, 2, 2, 0, 1)));
}

struct LoopCase {
    const char* name;
    int raw, clampMax, expected;
};

class ALoopInteger : public ::testing::TestWithParam<LoopCase> {};

// The result takes the sign of raw, whatever the sign of clampMax: -7 loop 3 is -1, not 2, and 7
// loop -3 is 1.
TEST_P(ALoopInteger, TruncatesTowardsZero) {
    EXPECT_EQ(A::LoopInteger(GetParam().raw, GetParam().clampMax), GetParam().expected)
        << GetParam().raw << " loop " << GetParam().clampMax;
}

// Two kinds of input cannot go through a plain % in C++. A clampMax of 0 gives raw back unchanged,
// and the lowest int by -1 has to give 0 although its quotient does not fit in an int.
INSTANTIATE_TEST_SUITE_P(A, ALoopInteger,
                         ::testing::Values(LoopCase{"Positive", 7, 3, 1}, LoopCase{"NegativeRaw", -7, 3, -1},
                                           LoopCase{"NegativeMax", 7, -3, 1}, LoopCase{"ZeroMaxPositive", 5, 0, 5},
                                           LoopCase{"ZeroMaxNegative", -5, 0, -5}, LoopCase{"MaxMinusOne", 9, -1, 0},
                                           LoopCase{"LowestIntByMinusOne", std::numeric_limits<int>::min(), -1, 0}),
                         test::CaseNames{});

TEST(AGeometry, DirToRotatedDirTurnsAboutTheDirectionsOwnAxes) {
    // About its own up axis, +z turned by 90 faces +x (a yaw of 90 faces +x).
    ExpectNear(A::DirToRotatedDir({0, 0, 1}, {0, 1, 0}, 90), {1, 0, 0});
    // The same turn for a direction along +x ends along -z: the axis is dir's, not the world's
    // alone, and for this dir they agree.
    ExpectNear(A::DirToRotatedDir({1, 0, 0}, {0, 1, 0}, 90), {0, 0, -1});
    // About dir's own right axis: a positive turn tips the forward axis down.
    ExpectNear(A::DirToRotatedDir({1, 0, 0}, {1, 0, 0}, 90), {0, -1, 0});
    // No angle, or no axis, keeps dir (as a unit vector).
    ExpectNear(A::DirToRotatedDir({0, 0, 5}, {0, 1, 0}, 0), {0, 0, 1});
    // A zero axis has no direction, and normalising it would give NaN. The angle of 45 is
    // therefore ignored, and only the length changes, from 3 to 1.
    ExpectNear(A::DirToRotatedDir({3, 0, 0}, {0, 0, 0}, 45), {1, 0, 0});
}

// A count of zero or less gives an empty list. A count of 1 needs care because the radius of point
// i depends on i / (count - 1), which would be 0 / 0; the answer is the centre alone. With 2
// points the fractions are 0 and 1, so the first lies on the centre and the second at the full
// radius of 5.
TEST(AGeometry, DistributePosEdgeCounts) {
    const Vector3 center{1, 2, 3};
    EXPECT_TRUE(A::DistributePos(center, 0, 5).empty());
    EXPECT_TRUE(A::DistributePos(center, -2, 5).empty());
    EXPECT_EQ(A::DistributePos(center, 1, 5), std::vector<Vector3>{center});
    const std::vector<Vector3> two = A::DistributePos(center, 2, 5);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], center);
    EXPECT_NEAR(glm::distance(two[1], center), 5, 1e-4f);
    EXPECT_EQ(two[1].y, center.y);
}

TEST(AGeometry, DistributePosSpreadsASpiralOverTheFlatDisc) {
    const Vector3 center{0, 1, 0};
    const std::vector<Vector3> points = A::DistributePos(center, 50, 4);
    ASSERT_EQ(points.size(), 50u);
    float nearest = 1e9f;
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].y, 1);
        // Point i sits at radius 4 * sqrt(i / 49): equal areas between rings.
        EXPECT_NEAR(glm::distance(points[i], center), 4 * std::sqrt(static_cast<float>(i) / 49), 1e-4f) << i;
        // Starting j below i compares each pair once and never a point with itself, whose distance
        // of 0 would spoil the minimum.
        for (size_t j = 0; j < i; ++j) nearest = std::min(nearest, glm::distance(points[i], points[j]));
    }
    // The last index is 49, so its fraction is 49 / 49 and the point lies on the rim itself.
    EXPECT_NEAR(glm::distance(points.back(), center), 4, 1e-4f);
    // No two points bunch up: 50 points on a disc of area 16 pi are about 1 apart.
    EXPECT_GT(nearest, 0.4f);
}

}  // namespace
