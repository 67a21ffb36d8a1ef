#pragma once
// A fresh engine per test, stepped with a fixed frame time, plus a recorder that components
// write their hook calls into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "support/frame_step.h"

namespace test {

class EngineTest : public ::testing::Test {
protected:
    void Frames(int count, float dt = kFrame) { RunFrames(engine, count, dt); }
    platform::Engine engine;
};

// Hook calls in the order they happened, as "name.Hook" strings.
struct Journal {
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Add(const std::string& line) { Lines().push_back(line); }
    static void Clear() { Lines().clear(); }
    // The lines that start with `prefix`, in order.
    static std::vector<std::string> Of(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& line : Lines()) {
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        }
        return out;
    }
};

}  // namespace test
