#pragma once
#include <gtest/gtest.h>

#include "platform/core/Engine.h"

// A fresh headless engine with an in-memory store per test.
class EngineTest : public ::testing::Test {
protected:
    eng::Engine engine{eng::EngineOptions{}};
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60.0f);
    }
};
