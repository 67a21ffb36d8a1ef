#pragma once
// Sums and products of the game's counts (level, diamonds) that stop at the ends of int
// instead of overflowing: a saved total at its limit stays there rather than turning
// negative (and signed overflow is undefined behaviour besides).
#include <limits>

inline int SaturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

inline int SaturatingMultiply(int a, int b) {
    int product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a > 0) == (b > 0) ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}
