// Random draws of the utility class. Every draw comes from the engine's shared source, so a
// seeded run repeats itself.
#include <algorithm>

#include "platform/core/random.h"
#include "util/A.h"

namespace {

using platform::Random;

// Draws up to popCount entries out of pool, each uniformly among those left. Stopping when
// the pool runs dry keeps a caller that asks for too many from reading past its end.
std::vector<int> Pop(std::vector<int> pool, int popCount) {
    std::vector<int> drawn;
    for (int i = 0; i < popCount && !pool.empty(); ++i) {
        const int index = Random::Range(0, static_cast<int>(pool.size()));
        drawn.push_back(pool[static_cast<size_t>(index)]);
        pool.erase(pool.begin() + index);
    }
    return drawn;
}

}  // namespace

float A::RangeF(float mn, float mx) { return Random::Range(mn, mx); }

int A::RangeI(int mn, int mx) { return Random::Range(mn, mx); }

bool A::randomChance(float p) { return static_cast<float>(Random::Range(0, 100)) < p; }

bool A::randomBool() { return Random::Range(0, 2) == 0; }

float A::randomSign() { return Random::Range(0, 2) == 0 ? -1.0f : 1.0f; }

std::vector<int> A::RandomPopNumbers(int popCount, int length, bool sort) {
    popCount = std::clamp(popCount, 0, std::max(length, 0));
    std::vector<int> pool;
    for (int i = 0; i < length; ++i) pool.push_back(i);
    std::vector<int> drawn = Pop(std::move(pool), popCount);
    if (sort) std::sort(drawn.begin(), drawn.end());
    return drawn;
}

std::vector<int> A::RandomPopNumbersExcl(int popCount, int length, const std::vector<int>& excl) {
    std::vector<int> pool;
    for (int i = 0; i < length; ++i) {
        if (std::find(excl.begin(), excl.end(), i) == excl.end()) pool.push_back(i);
    }
    return Pop(std::move(pool), popCount);
}

void A::AddRandomRangeToList(std::vector<int>& orig, int count, int rangeTo) {
    const std::vector<int> drawn = RandomPopNumbers(count, rangeTo, false);
    orig.insert(orig.end(), drawn.begin(), drawn.end());
}
