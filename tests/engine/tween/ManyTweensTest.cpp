#include "TweenFixture.h"

#include <chrono>
#include <cstdio>

#include "engine/core/GameObject.h"

using namespace eng;

// Hundreds of tweens at once, as a busy screen has them. Prints the cost of a frame for the
// record (never asserted); checks that every tween still lands exactly.
TEST_F(TweenTest, HundredsOfTweensLandExactly) {
    constexpr int kValues = 400, kObjects = 100, kSequences = 50;
    std::vector<float> values(kValues, 0), seqValues(kSequences * 2, 0);
    std::vector<Transform*> objects;
    for (int i = 0; i < kValues; ++i)
        TweenOf(values[static_cast<size_t>(i)], 1, 0.5f + 0.01f * static_cast<float>(i % 50))
            .SetLoops(4, LoopType::Yoyo)
            .SetEase(Ease::OutQuad);
    for (int i = 0; i < kObjects; ++i) {
        objects.push_back(&GameObject::Create("o")->transform());
        Tweens::Scale(objects.back(), 2.0f, 1).SetLoops(-1, LoopType::Yoyo);
        Tweens::Rotate(objects.back(), Vec3(0, 0, 90), 2);
    }
    for (int i = 0; i < kSequences; ++i) {
        auto s = Tweens::NewSequence();
        s.Append(TweenOf(seqValues[static_cast<size_t>(2 * i)], 1, 0.25f))
            .AppendInterval(0.25f)
            .Append(TweenOf(seqValues[static_cast<size_t>(2 * i + 1)], 1, 0.5f))
            .SetLoops(3, LoopType::Incremental);
    }
    const int frames = 600;
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) Engine::Get().Step(1 / 60.0f);
    const auto us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    std::printf("[ figure   ] %d tweens: %.1f us a frame\n", kValues + 2 * kObjects + 4 * kSequences, us / frames);

    for (float v : values) ASSERT_EQ(v, 0);  // four yoyo runs end at the start
    for (float v : seqValues) ASSERT_EQ(v, 3);
    EXPECT_EQ(Tweens::ActiveCount(), kObjects);  // only the endless scales remain
    for (Transform* t : objects)
        EXPECT_NEAR(std::abs(glm::dot(t->rotation(), QuatFromEuler(Vec3(0, 0, 90)))), 1, 1e-5f);
}
