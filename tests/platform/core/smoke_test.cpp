/*
 * Runs one frame on a bare engine and expects number 0.
 */
#include <gtest/gtest.h>
#include "platform/core/engine.h"
TEST(Smoke, EngineRunsAFrame) {
    platform::Engine engine;
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(engine.time().frameCount(), 0);
}
