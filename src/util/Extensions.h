#pragma once
// Taking elements out of a list and shuffling it, for any list that reads, writes and
// removes by index and knows its length (std::vector, std::deque...).
#include <mutex>
#include <utility>

#include "platform/core/random.h"

class Extensions {
public:
    // The element at index, removed from the list. An index outside the list throws the
    // list's std::out_of_range and leaves the list as it was.
    template <class List>
    static typename List::value_type RemoveAndGet(List& list, int index);
    // A uniformly chosen element, removed from the list; an empty list throws std::out_of_range.
    template <class List>
    static typename List::value_type RemoveAndGetRandom(List& list);
    // Reorders ts in place into a uniformly random permutation (forward Fisher-Yates).
    template <class List>
    static void Shuffle(List& ts);

private:
    // The lock of a list, found by its address. Locks are shared out of a fixed table, so two
    // lists may now and then share one; that costs a little waiting, never correctness, and
    // a list that is gone leaves nothing behind. Re-entrant, because RemoveAndGetRandom
    // takes it again through RemoveAndGet.
    static std::recursive_mutex& LockOf(const void* list);
};

template <class List>
typename List::value_type Extensions::RemoveAndGet(List& list, int index) {
    // Reading and removing under one lock: two callers can never take the same element.
    const std::lock_guard<std::recursive_mutex> hold(LockOf(&list));
    // A negative index turns into a huge one here, which at() refuses like any other.
    typename List::value_type element = std::move(list.at(static_cast<typename List::size_type>(index)));
    list.erase(list.begin() + index);
    return element;
}

template <class List>
typename List::value_type Extensions::RemoveAndGetRandom(List& list) {
    const std::lock_guard<std::recursive_mutex> hold(LockOf(&list));
    const int index = platform::Random::Range(0, static_cast<int>(list.size()));
    return RemoveAndGet(list, index);
}

template <class List>
void Extensions::Shuffle(List& ts) {
    const int n = static_cast<int>(ts.size());
    for (int i = 0; i + 1 < n; ++i) {
        const int r = platform::Random::Range(i, n);
        using std::swap;
        swap(ts[static_cast<size_t>(i)], ts[static_cast<size_t>(r)]);
    }
}
