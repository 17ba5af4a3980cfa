/*
 * Checks the easing functions and keyframe curves that turn a tween's progress into a value.
 * Single eases are compared with numbers worked out from their formulas, then the whole list is
 * walked to check both ends and the names. The curve test covers interpolation between keys, times
 * outside the keys and a curve without keys.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"

using namespace eng;

TEST(Ease, ValuesFollowTheirFormulas) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375. The Back and Elastic eases leave the range from
    // 0 to 1 on purpose, so callers can't count on a bounded result. OutBounce at 0.2 is still in
    // its first arc, 7.5625 * t * t.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InSine, 0.5f, 1 - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.25f, (1 - std::sqrt(0.5f)) / 2},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.2f, 7.5625f * 0.04f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::OutExpo, 0.5f, 1 - 1 / 32.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
}

TEST(Ease, EveryEaseStartsAtZeroEndsAtOneAndIsNamed) {
    const auto& names = EaseNames();
    ASSERT_EQ(names.back(), "InOutBounce");
    for (size_t i = 0; i < names.size(); ++i) {
        // The position in the name list is the enum value, so both must keep the same order. The
        // check on the last name guards against a list that is too short.
        const Ease e = static_cast<Ease>(i);
        EXPECT_EQ(Evaluate(e, 0), 0.0f) << names[i];
        EXPECT_EQ(Evaluate(e, 1), 1.0f) << names[i];
        EXPECT_EQ(Evaluate(e, -2), 0.0f) << names[i];
        ASSERT_TRUE(EaseFromName(names[i]).has_value());
        EXPECT_EQ(*EaseFromName(names[i]), e);
    }
    EXPECT_FALSE(EaseFromName("outquad").has_value());
}

TEST(AnimationCurve, HermiteSegmentsAndHeldEnds) {
    const AnimationCurve linear;
    EXPECT_FLOAT_EQ(linear.Evaluate(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(linear.Evaluate(2), 1);

    const auto smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // With s = 0.25 this is 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.25f), 0.15625f);  // 3s^2 - 2s^3
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);

    // A pulse on keys from 0 to 2, keys added out of order.
    AnimationCurve pulse({{2, 0, 0, 0}, {0, 0, 0, 0}});
    pulse.AddKey({1, 1, 0, 0});
    EXPECT_FLOAT_EQ(pulse.Evaluate(1), 1);
    EXPECT_FLOAT_EQ(pulse.Evaluate(-1), 0);
    // Normalised time is stretched over the keys from 0 to 2, so 0.5 means time 1, the peak, and
    // 0.25 means time 0.5, halfway up.
    EXPECT_FLOAT_EQ(pulse.EvaluateNormalized(0.5f), 1);
    EXPECT_FLOAT_EQ(pulse.EvaluateNormalized(0.25f), 0.5f);

    // An infinite tangent turns the segment into a step: the value stays at 0 until the next key
    // is reached.
    AnimationCurve step({{0, 0, 0, INFINITY}, {1, 1, 0, 0}});
    EXPECT_FLOAT_EQ(step.Evaluate(0.9f), 0);

    // Bad content (no keys) falls back to the identity instead of freezing tweens at 0.
    const AnimationCurve empty(std::vector<Keyframe>{});
    EXPECT_FLOAT_EQ(empty.EvaluateNormalized(0.4f), 0.4f);
}
