// The object pool: parked clones are inactive and handed out again oldest first.
#include <gtest/gtest.h>

#include "platform/core/clone.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "util/PoolManager.h"

namespace {

using platform::GameObject;
using platform::Vector3;

// Numbered in the order the clones are made.
class PoolToken : public platform::Component {
public:
    // Counts up before storing, so the first token gets 1. Awake runs for each clone as well,
    // which gives it a number of its own instead of the template's.
    void Awake() override { serial = ++made; }
    int serial = 0;
    // Shared by all tokens and not reset between tests by itself.
    static inline int made = 0;
};
REGISTER_COMPONENT(PoolToken);

// A named class without template arguments, which can be registered and added to an object like
// other components.
class PoolTokenPool : public PoolManager<PoolToken> {};
REGISTER_COMPONENT(PoolTokenPool);

class PoolTest : public test::EngineTest {
protected:
    void SetUp() override {
        // Must come before the template is made, so that the template is number 1 in each test and
        // the first clone is number 2.
        PoolToken::made = 0;
        original = GameObject::Create("Token")->AddComponent<PoolToken>();
        pool = GameObject::Create("Pool")->AddComponent<PoolTokenPool>();
        pool->objectTemplate = original;
    }
    static bool Active(const PoolToken* token) { return token->gameObject()->activeInHierarchy(); }

    PoolToken* original = nullptr;
    PoolTokenPool* pool = nullptr;
};

TEST_F(PoolTest, AnEmptyPoolMakesAFreshCloneAndAReturnedOneComesBack) {
    PoolToken* first = pool->Get({1, 2, 3});
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, original);
    EXPECT_TRUE(Active(first)) << "the template's active state";
    EXPECT_EQ(first->transform()->position(), Vector3(1, 2, 3));

    PoolToken* second = pool->Get({0, 0, 0});
    // The first clone is still in use. Giving it out again here would leave two users with one
    // object.
    EXPECT_NE(second, first) << "a handed-out clone is not parked, so the pool stayed empty";

    pool->ReturnPool(first);
    EXPECT_FALSE(Active(first));
    // The pool holds only the returned clone, so Get must hand out that one, switch it on again
    // and move it to the new position.
    EXPECT_EQ(pool->Get({4, 5, 6}), first);
    EXPECT_TRUE(Active(first));
    EXPECT_EQ(first->transform()->position(), Vector3(4, 5, 6));
}

TEST_F(PoolTest, StartPoolParksClonesThatAreHandedOutInTheOrderTheyWereMade) {
    const size_t before = engine.scene().objectCount();
    pool->StartPool(3);
    EXPECT_EQ(engine.scene().objectCount(), before + 3);
    // The search skips inactive objects, so the three parked clones do not count.
    EXPECT_TRUE(platform::FindObjectsOfType<PoolToken>().size() == 1) << "only the template is active";

    std::vector<int> serials;
    // One more Get than there are parked clones, to cross from reusing to making.
    for (int i = 0; i < 4; ++i) {
        PoolToken* token = pool->Get({static_cast<float>(i), 0, 0});
        ASSERT_NE(token, nullptr);
        EXPECT_TRUE(Active(token));
        // Parked clones take the position passed to Get, just as fresh ones do.
        EXPECT_EQ(token->transform()->position().x, static_cast<float>(i));
        serials.push_back(token->serial);
    }
    // Serial 1 is the template; the parked clones are 2, 3, 4 and the fourth Get makes 5.
    EXPECT_EQ(serials, (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(PoolTest, AnEmptyOrNegativeStartParksNothing) {
    const size_t before = engine.scene().objectCount();
    pool->StartPool(0);
    // A negative count acts like zero.
    pool->StartPool(-2);
    EXPECT_EQ(engine.scene().objectCount(), before);
}

TEST_F(PoolTest, AParkedCloneThatWasDestroyedIsSkipped) {
    pool->StartPool(2);
    PoolToken* a = pool->Get({0, 0, 0});
    PoolToken* b = pool->Get({0, 0, 0});
    // The order of return decides who is next: a is older than b and would be handed out first if
    // it were not destroyed.
    pool->ReturnPool(a);
    pool->ReturnPool(b);
    platform::Destroy(a->gameObject());
    // The object is freed at the end of the frame, while the pool still holds its entry. Get has
    // to step over that entry and go on to b.
    Frames(1);
    EXPECT_EQ(pool->Get({0, 0, 0}), b);
}

TEST_F(PoolTest, WithoutATemplateNothingIsMadeAndTheReasonIsLogged) {
    // Cleared before the pool is first used, so there are no parked clones that could hide the
    // missing template.
    pool->objectTemplate = nullptr;
    const test::LogCapture log;
    const size_t before = engine.scene().objectCount();
    pool->StartPool(2);
    EXPECT_EQ(pool->Get({0, 0, 0}), nullptr);
    pool->ReturnPool(nullptr);
    // Neither StartPool nor Get left a half-made object in the scene.
    EXPECT_EQ(engine.scene().objectCount(), before);
    EXPECT_TRUE(log.Contains("PoolManager on Pool: objectTemplate is not set", platform::LogLevel::Warning))
        << log.Text();
    EXPECT_TRUE(log.Contains("ReturnPool was given no object", platform::LogLevel::Warning)) << log.Text();
}

}  // namespace
