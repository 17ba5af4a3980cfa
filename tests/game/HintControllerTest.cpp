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
    hint->StopAnimation();  // finger down: colours back, alpha eases to 1
    EXPECT_FALSE(hint->pulsing());
    Frames(60);
    EXPECT_FLOAT_EQ(hint->alphaValue(), 1.0f);
    EXPECT_FLOAT_EQ(sprite->color.a, 1.0f);
    EXPECT_FLOAT_EQ(sprite->color.g, 0.5f);
    game->NextLevel();  // clearing the level forgets the targets
    EXPECT_EQ(hint->targetCount(), 0u);
}

}  // namespace
}  // namespace gametest
