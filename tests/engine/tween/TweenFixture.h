/*
 * Supplies deterministic stepping for tween tests: the engine is reset around each test, Run
 * advances it in whole frames, and linear helper tweens write to x or to a caller's float through
 * captured references, so that float must outlive its tween's updates.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

// Frames of 1/8 s keep every sampled time exact in binary.
class TweenTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.125f;
    void SetUp() override { eng::Engine::Get().Reset(); }
    void TearDown() override { eng::Engine::Get().Reset(); }
    void Run(float seconds, float dt = kDt) {
        // The added half rounds to the nearest frame: 0.375 / 0.125 + 0.5 = 3.5, cut to 3.
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) eng::Engine::Get().Step(dt);
    }
    // A linear float tween of `x` towards `end`.
    eng::Tween TweenX(float end, float duration) {
        return eng::Tweens::To([this] { return x; }, [this](float v) { x = v; }, end, duration)
            .SetEase(eng::Ease::Linear);
    }
    eng::Tween TweenOf(float& v, float end, float duration) {
        return eng::Tweens::To([&v] { return v; }, [&v](float n) { v = n; }, end, duration).SetEase(eng::Ease::Linear);
    }
    float x = 0;
    std::vector<std::string> log;
};
