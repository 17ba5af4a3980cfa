// Back-and-forth loops with a curved ease: the way back plays the same curve backwards
// in time, so the value retraces the way out (with a straight ease both readings agree).
#include "TweenFixture.h"

using namespace eng;

TEST_F(TweenTest, YoyoRetracesACurvedEaseBackwardsInTime) {
    float v = 0;
    TweenOf(v, 1, 1).SetEase(Ease::OutQuad).SetLoops(2, LoopType::Yoyo);
    struct Sample {
        float at, value;
    };
    // OutQuad(t) = 1 - (1 - t)^2: 0.4375 at a quarter, 0.9375 at three quarters.
    const Sample samples[] = {{0.25f, 0.4375f}, {1.25f, 0.9375f}, {1.75f, 0.4375f}, {2, 0}};
    float now = 0;
    for (const Sample& s : samples) {
        Run(s.at - now);
        now = s.at;
        EXPECT_NEAR(v, s.value, 1e-4f) << "at " << s.at;
    }
}
