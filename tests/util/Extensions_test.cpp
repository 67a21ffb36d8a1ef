// Taking elements out of lists, and shuffling them.
#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "util/Extensions.h"
#include "util_test_support.h"
#include "support/case_names.h"

namespace {

using test::util::SeededShared;
using List = std::vector<std::string>;

// One take from the list a, b, c: the element expected back from index, and what must remain in
// order. Index 1, for instance, gives b and leaves a, c.
struct RemoveCase {
    const char* name;
    int index;
    std::string expected;
    List left;
};

class ExtensionsRemoveAndGet : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(ExtensionsRemoveAndGet, ReturnsTheElementAndClosesTheGap) {
    List list{"a", "b", "c"};
    EXPECT_EQ(Extensions::RemoveAndGet(list, GetParam().index), GetParam().expected);
    EXPECT_EQ(list, GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Extensions, ExtensionsRemoveAndGet,
                         ::testing::Values(RemoveCase{"First", 0, "a", {"b", "c"}}, RemoveCase{"Middle", 1, "b", {"a", "c"}},
                                           RemoveCase{"Last", 2, "c", {"a", "b"}}),
                         test::CaseNames{});

TEST(ExtensionsRemove, AnIndexOutsideTheListThrowsAndLeavesItAsItWas) {
    // 3 is the first index past the end, and -1 checks the lower bound. The list is rebuilt for
    // each index so that damage from one call cannot hide in the next.
    for (int index : {3, -1, 1000}) {
        List list{"a", "b", "c"};
        EXPECT_THROW(Extensions::RemoveAndGet(list, index), std::out_of_range) << index;
        EXPECT_EQ(list, (List{"a", "b", "c"}));
    }
    List empty;
    // With no elements there is no index to draw, and the error is the same type as for a bad
    // index.
    EXPECT_THROW(Extensions::RemoveAndGetRandom(empty), std::out_of_range);
}

TEST(ExtensionsRemove, TheLockIsFreeAgainAfterAnError) {
    List list{"a"};
    EXPECT_THROW(Extensions::RemoveAndGet(list, 5), std::out_of_range);
    std::string taken;
    // Another thread could not get in if the failed call had kept the list locked.
    std::thread other([&] { taken = Extensions::RemoveAndGet(list, 0); });
    // Joining makes the other thread's write to taken visible here. A lock still held would show
    // as a test that hangs at this line, not as a failed expectation.
    other.join();
    EXPECT_EQ(taken, "a");
}

TEST(ExtensionsRemove, RandomFromOneElementTakesIt) {
    std::deque<int> list{42};
    EXPECT_EQ(Extensions::RemoveAndGetRandom(list), 42);
    EXPECT_TRUE(list.empty());
}

TEST(ExtensionsRemove, RandomTakesEveryPositionEquallyOften) {
    const SeededShared seed(31);
    int taken[4] = {};
    for (int i = 0; i < 4000; ++i) {
        std::vector<int> list{0, 1, 2, 3};
        // Each value equals its own position, so the returned element says which position was
        // picked.
        ++taken[Extensions::RemoveAndGetRandom(list)];
        ASSERT_EQ(list.size(), 3u);
    }
    // 4000 takes over 4 positions average 1000 each. The standard deviation is about 27, so 120
    // leaves over four of them for chance.
    for (int count : taken) EXPECT_NEAR(count, 1000, 120);
}

struct DrainCase {
    const char* name;
    // A plain function pointer, so the lambdas supplied as cases cannot capture anything. The
    // reference lets all threads work on the same list.
    int (*take)(std::vector<int>&);
};

class ExtensionsDrain : public ::testing::TestWithParam<DrainCase> {};

TEST_P(ExtensionsDrain, ThreadsDrainingOneListNeverTakeTheSameElementNorFindItEmpty) {
    const SeededShared seed(33);
    // Many short lists: takes overlap most often when a list is nearly empty.
    constexpr int kThreads = 4, kEach = 4, kRounds = 150;
    int refused = 0, wrong = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<int> list(kThreads * kEach);
        for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<int>(i);
        // One vector per thread, so recording a take needs no lock. It is sized before any thread
        // starts, which keeps the captured references valid.
        std::vector<std::vector<int>> takenBy(kThreads);
        std::atomic<int> refusals{0};
        // Holds the threads back until all are created; otherwise the first could finish its takes
        // before the last one starts.
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (auto& taken : takenBy) {
            // Each thread takes exactly its share: the list holds enough for all of them until
            // the last take, so a refusal on the way means two takes overlapped.
            threads.emplace_back([&list, &taken, &refusals, &go] {
                while (!go) std::this_thread::yield();
                for (int i = 0; i < kEach; ++i) {
                    // An exception leaving a thread's function would end the whole program, so it
                    // is counted here. The take is not repeated, so a refusal also leaves the
                    // round short of an element.
                    try {
                        taken.push_back(GetParam().take(list));
                    } catch (const std::out_of_range&) {
                        ++refusals;
                    }
                }
            });
        }
        go = true;
        for (std::thread& thread : threads) thread.join();
        refused += refusals;
        std::vector<int> all;
        for (const auto& taken : takenBy) all.insert(all.end(), taken.begin(), taken.end());
        std::sort(all.begin(), all.end());
        std::vector<int> every(kThreads * kEach);
        for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<int>(i);
        // Sorted, the takes must read 0 to 15 exactly. If 3 came out twice and 4 never, the fifth
        // entry would be 3 instead of 4. A round adds at most one, whatever went wrong in it.
        wrong += all != every || !list.empty();
    }
    EXPECT_EQ(refused, 0) << "lists with elements left were refused";
    EXPECT_EQ(wrong, 0) << "rounds in which an element was taken twice or left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Takes, ExtensionsDrain,
    ::testing::Values(DrainCase{"Random", [](std::vector<int>& l) { return Extensions::RemoveAndGetRandom(l); }},
                      DrainCase{"ByIndex", [](std::vector<int>& l) { return Extensions::RemoveAndGet(l, 0); }}),
    test::CaseNames{});

TEST(ExtensionsShuffle, ShortListsStayAsTheyAreAndDrawNothing) {
    const SeededShared seed(35);
    const int expectedNext = platform::Random::Range(0, 1000000);
    // Rewinds the source after peeking at its first number. A draw inside either Shuffle would
    // move the last Range call on to a later number.
    platform::Random::InitState(35);
    std::vector<int> none;
    std::vector<int> one{7};
    Extensions::Shuffle(none);
    Extensions::Shuffle(one);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(one, std::vector<int>{7});
    EXPECT_EQ(platform::Random::Range(0, 1000000), expectedNext) << "the shared source was not drawn from";
}

TEST(ExtensionsShuffle, TwoElementsSwapHalfTheTime) {
    const SeededShared seed(37);
    int swapped = 0;
    for (int i = 0; i < 4000; ++i) {
        std::vector<int> pair{1, 2};
        Extensions::Shuffle(pair);
        swapped += pair[0] == 2 ? 1 : 0;
    }
    // The standard deviation for 4000 even chances is about 32, so 150 allows more than four.
    EXPECT_NEAR(swapped, 2000, 150);
}

TEST(ExtensionsShuffle, EveryOrderOfThreeIsEquallyLikely) {
    const SeededShared seed(39);
    std::map<std::string, int> orders;
    for (int i = 0; i < 6000; ++i) {
        std::string letters = "abc";
        Extensions::Shuffle(letters);
        ++orders[letters];
    }
    // An order that never came up has no entry in the map, so the loop below would miss it. Three
    // letters have 3 * 2 * 1 = 6 orders, about 1000 shuffles each.
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, count] : orders) EXPECT_NEAR(count, 1000, 120) << order;
}

}  // namespace
