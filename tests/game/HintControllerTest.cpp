#include "game/GameFixture.h"

namespace gametest {
namespace {

TEST_F(GameFixture, HintPulsesTheStagesLayersAndGivesTheirColoursBack) {
    Build(Scenes22(), Positions22());
    StartGame(3);
    FinishLoadingBar();
    ASSERT_GT(FramesUntilLoaded(), 0);
    auto& masks = game->level()->GetStage(0).hintMasks;
    ASSERT_EQ(masks.size(), 1u);
    auto* sprite = masks[0]->gameObject()->GetComponent<SpriteRenderer>();
    sprite->color = Rgba(1, 0.5f, 0.5f, 1);
    hint->SetTargets(masks);
    hint->PlayAnimation();
    Frames(45);  // half of the 1.5 s cycle, linear curve
    EXPECT_NEAR(hint->alphaValue(), 0.5f, 0.05f);
    EXPECT_NEAR(sprite->color.a, hint->alphaValue(), 1e-4f);
    EXPECT_FLOAT_EQ(sprite->color.g, 0.5f);
    Frames(46);  // the cycle starts again at 1
    EXPECT_GT(hint->alphaValue(), 0.9f);
    Frames(45);
    // Finger down: colours back, alpha eases to 1 in (1 - alpha) x duration / 2.
    const float from = hint->alphaValue();
    ASSERT_LT(from, 0.9f);
    hint->StopAnimation();
    EXPECT_FALSE(hint->pulsing());
    const int frames = static_cast<int>((1 - from) * hint->duration / 2 * 60);
    Frames(frames - 2);
    EXPECT_LT(hint->alphaValue(), 1.0f);
    Frames(4);
    EXPECT_FLOAT_EQ(hint->alphaValue(), 1.0f);
    EXPECT_FLOAT_EQ(sprite->color.a, 1.0f);
    EXPECT_FLOAT_EQ(sprite->color.g, 0.5f);
    game->NextLevel();  // clearing the level forgets the targets
    EXPECT_EQ(hint->targetCount(), 0u);
}

TEST_F(GameFixture, ALaterHintReplacesTheEarlierTargetsAndSkipsDestroyedOnes) {
    Build(Scenes22(), Positions22(), 2);
    StartGame(3);
    FinishLoadingBar();
    ASSERT_GT(FramesUntilLoaded(), 0);
    auto& first = game->level()->GetStage(0).hintMasks;
    auto& second = game->level()->GetStage(1).hintMasks;
    auto* a = first[0]->gameObject()->GetComponent<SpriteRenderer>();
    auto* b = second[0]->gameObject()->GetComponent<SpriteRenderer>();
    a->color = Rgba(0.2f, 0.4f, 0.6f, 1);
    hint->SetTargets(first);
    hint->PlayAnimation();
    Frames(30);
    ASSERT_LT(a->color.a, 0.9f);
    hint->SetTargets(second);  // the next stage's hint, while the first one still pulses
    EXPECT_EQ(hint->targetCount(), 1u);
    EXPECT_EQ(a->color, Rgba(0.2f, 0.4f, 0.6f, 1)) << "the earlier layer is given its colour back";
    hint->PlayAnimation();
    Frames(30);
    EXPECT_FLOAT_EQ(a->color.a, 1.0f) << "only the new target pulses";
    EXPECT_LT(b->color.a, 0.9f);
    Destroy(b->gameObject());
    Frames(2);  // the pulse and the stop go on over a target that is gone
    hint->StopAnimation();
    Frames(60);
    EXPECT_FALSE(hint->pulsing());
    EXPECT_FALSE(hint->fadingBack());
}

}  // namespace
}  // namespace gametest
