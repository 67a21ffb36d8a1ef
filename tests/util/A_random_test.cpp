// Random draws of the utility class.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "util/A.h"
#include "util_test_support.h"
#include "support/case_names.h"

namespace {

using test::util::SeededShared;

// Checks the random draws of A by what must hold for any draw (size, range, no duplicates) and by
// counts over thousands of draws. Tests whose outcome could vary hold a SeededShared with a fixed
// seed for their whole body; those that ask for the entire pool need none, since their sorted
// result is the same for any draw. The helper here puts the values in a set, which drops
// duplicates, so equal sizes mean that all are distinct, and then requires 0 <= v < length.
bool DistinctAndBelow(const std::vector<int>& values, int length) {
    const std::set<int> unique(values.begin(), values.end());
    return unique.size() == values.size() &&
           std::all_of(values.begin(), values.end(), [&](int v) { return v >= 0 && v < length; });
}

// The expected size is popCount held between 0 and length, and 0 when length itself is negative: 5
// out of 3 gives 3, and -1 out of 5 gives 0.
struct PopCase {
    const char* name;
    int popCount, length;
    bool sort;
    size_t expectedSize;
};

class ARandomPopNumbers : public ::testing::TestWithParam<PopCase> {};

TEST_P(ARandomPopNumbers, DrawsDistinctValuesOfTheRange) {
    const SeededShared seed(17);
    const PopCase& c = GetParam();
    const std::vector<int> drawn = A::RandomPopNumbers(c.popCount, c.length, c.sort);
    EXPECT_EQ(drawn.size(), c.expectedSize);
    EXPECT_TRUE(DistinctAndBelow(drawn, c.length));
    // An unsorted draw may come out in order by chance, so nothing is asserted about the order
    // when sort is false.
    if (c.sort) {
        EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(A, ARandomPopNumbers,
                         ::testing::Values(PopCase{"Some", 4, 10, false, 4}, PopCase{"SomeSorted", 4, 10, true, 4},
                                           PopCase{"AllOfThem", 10, 10, false, 10},
                                           PopCase{"MoreThanThereAreIsClamped", 5, 3, true, 3},
                                           PopCase{"EmptyRange", 2, 0, false, 0},
                                           PopCase{"NegativeRange", 2, -4, false, 0},
                                           PopCase{"NegativeCount", -1, 5, false, 0}),
                         test::CaseNames{});

TEST(ARandom, PopNumbersMoreThanThereAreSortedIsTheWholeRange) {
    EXPECT_EQ(A::RandomPopNumbers(5, 3, true), (std::vector<int>{0, 1, 2}));
}

// Each of the 4 values should come first in about 4000 / 4 = 1000 draws. The standard deviation is
// about 27, so a margin of 120 still catches a biased first pick.
TEST(ARandom, PopNumbersDrawsEveryValueFirstEquallyOften) {
    const SeededShared seed(3);
    int firsts[4] = {};
    for (int i = 0; i < 4000; ++i) ++firsts[A::RandomPopNumbers(2, 4, false).front()];
    for (int count : firsts) EXPECT_NEAR(count, 1000, 120);
}

// The excluded 9 and 42 lie outside 0..7 and must not reduce the pool. Five values remain, 1, 3,
// 5, 6 and 7, which is enough for the 4 asked for.
TEST(ARandom, PopNumbersExclNeverDrawsAnExcludedValue) {
    const SeededShared seed(5);
    const std::vector<int> excl{0, 2, 4, 9, 42};
    for (int i = 0; i < 50; ++i) {
        const std::vector<int> drawn = A::RandomPopNumbersExcl(4, 8, excl);
        ASSERT_EQ(drawn.size(), 4u);
        EXPECT_TRUE(DistinctAndBelow(drawn, 8));
        for (int v : drawn) EXPECT_EQ(std::count(excl.begin(), excl.end(), v), 0) << v;
    }
}

// Six are asked for but only 0, 2 and 4 are left, so the draw has to end early instead of
// searching on for a fourth value.
TEST(ARandom, PopNumbersExclStopsWhenThePoolRunsDry) {
    std::vector<int> drawn = A::RandomPopNumbersExcl(6, 5, {1, 3});
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<int>{0, 2, 4}));
}

TEST(ARandom, AddRandomRangeToListAppendsAfterWhatWasThere) {
    const SeededShared seed(9);
    std::vector<int> list{100, 200};
    A::AddRandomRangeToList(list, 3, 6);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], 100);
    EXPECT_EQ(list[1], 200);
    EXPECT_TRUE(DistinctAndBelow({list.begin() + 2, list.end()}, 6));

    // Asking for more than the range holds appends the whole range, no more.
    std::vector<int> all;
    A::AddRandomRangeToList(all, 9, 4);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{0, 1, 2, 3}));
}

// Of 10000 draws at 30 percent about 3000 hit, with a standard deviation near 46. The ends get no
// margin: a single hit at 0 or a single miss at 100 fails.
TEST(ARandom, ChanceIsAPercentageWithCertainEnds) {
    const SeededShared seed(11);
    int hits = 0, never = 0, always = 0;
    for (int i = 0; i < 10000; ++i) {
        hits += A::randomChance(30) ? 1 : 0;
        never += A::randomChance(0) ? 1 : 0;
        always += A::randomChance(100) ? 1 : 0;
    }
    EXPECT_NEAR(hits, 3000, 200);
    EXPECT_EQ(never, 0);
    EXPECT_EQ(always, 10000);
}

TEST(ARandom, BoolAndSignAreFairCoins) {
    const SeededShared seed(13);
    int trues = 0, negatives = 0;
    for (int i = 0; i < 4000; ++i) {
        trues += A::randomBool() ? 1 : 0;
        const float sign = A::randomSign();
        ASSERT_TRUE(sign == 1.0f || sign == -1.0f);
        negatives += sign < 0 ? 1 : 0;
    }
    EXPECT_NEAR(trues, 2000, 150);
    EXPECT_NEAR(negatives, 2000, 150);
}

// The integer range leaves out its upper bound, so RangeI(2, 5) gives 2, 3 or 4, while the float
// range may return its upper bound. sawTop makes sure that 4 does turn up and the range is not one
// value short.
TEST(ARandom, RangesKeepTheirBounds) {
    const SeededShared seed(15);
    bool sawTop = false;
    for (int i = 0; i < 2000; ++i) {
        const int n = A::RangeI(2, 5);
        ASSERT_TRUE(n >= 2 && n < 5) << n;
        sawTop = sawTop || n == 4;
        const float f = A::RangeF(-1, 1);
        ASSERT_TRUE(f >= -1 && f <= 1) << f;
    }
    EXPECT_TRUE(sawTop);
    EXPECT_EQ(A::RangeI(3, 3), 3) << "an empty integer range gives its start";
}

}  // namespace
