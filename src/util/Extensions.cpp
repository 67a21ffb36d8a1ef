#include "util/Extensions.h"

#include <array>
#include <cstdint>

std::recursive_mutex& Extensions::LockOf(const void* list) {
    static std::array<std::recursive_mutex, 64> locks;
    // Lists are at least pointer-aligned: the low bits say nothing, so fold in higher ones.
    const auto address = reinterpret_cast<std::uintptr_t>(list);
    return locks[((address >> 4) ^ (address >> 12)) % locks.size()];
}
