#include "EraseFixture.h"

namespace erasetest {
namespace {

using ControllerTest = EraseFixture;

int StampCount(const EraseBrushController* b) { return b->brushMesh->vertexCount() / 4; }

TEST_F(ControllerTest, TapLeavesOneStampAndIsJudged) {
    RendererMask* m = Layer({0, 0, 0});
    ctrl->StartStage({m});
    Points({{0.1f, 0}}, true);
    Press({0, 0});
    EXPECT_EQ(StampCount(brush), 1);
    EXPECT_TRUE(brush->gameObject()->activeSelf());
    Release({0, 0});
    EXPECT_FALSE(brush->gameObject()->activeSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"down", "completed", "up"}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"complete"}));
    EXPECT_TRUE(ctrl->IsCompleted());
    EXPECT_TRUE(detect->pointGroups.empty());
    EXPECT_EQ(MaskAt(m, 0.5f, 0.5f), 255);  // a completed stroke stays erased
}

TEST_F(ControllerTest, StepLaysStampsEverySpacingAndOneLineTest) {
    ctrl->StartStage({Layer({0, 0, 0})});
    Points({{0.25f, 0.19f}, {0.72f, 0}}, true);  // beside the step's line; beyond its end
    Press({0, 0});
    Drag({0.5f, 0});
    Frame();  // 1/10 s with factor 15: the eraser arrives in one step
    EXPECT_NEAR(ctrl->EraserPosition().x, 0.5f, 1e-5f);
    EXPECT_EQ(StampCount(brush), 13);  // 0.5 / 0.04 = 12.5 -> 12, plus the end
    EXPECT_NEAR(brush->brushMesh->vertices()[4 * 11].x, 0.48f - brush->HalfSize().x, 1e-5f);
    EXPECT_EQ(brush->transform().localPosition(), Vec3(ctrl->EraserPosition(), 0));
    EXPECT_EQ(detect->pointGroups[0].removedData, (std::vector<bool>{true, false}));
}

TEST_F(ControllerTest, SmoothingAndTheStillZone) {
    ctrl->StartStage({Layer({0, 0, 0})});
    Press({0, 0});
    Drag({0.03f, 0});  // within sqrt(0.001) of the eraser: nothing happens
    Frame();
    EXPECT_EQ(ctrl->EraserPosition(), Vec2(0, 0));
    EXPECT_EQ(StampCount(brush), 1);
    Drag({1, 0});
    Frame(1.0f / 60);  // 15 / 60: a quarter of the way
    EXPECT_NEAR(ctrl->EraserPosition().x, 0.25f, 1e-5f);
    Frame(1.0f / 15);  // the rest at once
    EXPECT_NEAR(ctrl->EraserPosition().x, 1.0f, 1e-5f);
}

TEST_F(ControllerTest, FailedStrokeIsUndoneEverywhere) {
    RendererMask* a = Layer({0, 0, 0});
    RendererMask* b = Layer({1, 1, 0}, 2, 2, 64);
    ctrl->StartStage({a, b});
    Points({{0, 0}, {3, 3}}, true);
    Press({0, 0});
    Drag({1, 1});
    Frame();
    EXPECT_GT(MaskMax(a), 0);
    EXPECT_GT(MaskMax(b), 0);
    Release({1, 1});
    EXPECT_EQ(MaskMax(a), 0);
    EXPECT_EQ(MaskMax(b), 0);
    EXPECT_EQ(sounds, (std::vector<std::string>{"failed"}));
    EXPECT_FALSE(ctrl->IsCompleted());
    EXPECT_EQ(detect->pointGroups[0].remainingCount, 2);

    Points({{2, -2}}, false);  // touching an invalid point fails even with all valid ones
    Press({0, 0});
    Drag({3, 3});
    Frame();
    Drag({2, -2});
    Frame();
    Release({2, -2});
    EXPECT_EQ(sounds.back(), "failed");
    EXPECT_EQ(MaskMax(a), 0);
}

// A failed stroke tells what it touched once it is judged and undone; a press tells that
// a stroke begins before anything of it is tested or drawn.
TEST_F(ControllerTest, StrokeEventsComeAroundTheJudgementInOrder) {
    RendererMask* m = Layer({0, 0, 0});
    ctrl->StartStage({m});
    Points({{0, 0}, {3, 0}}, true);
    Points({{1, 0.1f}, {-2, 0}}, false);
    std::vector<StrokeFailure> failures;
    ctrl->StrokeStartingEvent = [&] {
        // Nothing of the new stroke yet: no press counted, no point touched, nothing drawn.
        events.push_back("starting " + std::to_string(ctrl->PointerDownCount()) + " " +
                         std::to_string(detect->pointGroups[0].remainingCount) + " " + std::to_string(MaskMax(m)));
    };
    ctrl->StrokeFailedEvent = [&](const StrokeFailure& f) {
        failures.push_back(f);
        // Already undone: every point counts again, the mask is clear, the sound was played.
        events.push_back("failed " + std::to_string(detect->pointGroups[0].remainingCount) + " " +
                         std::to_string(MaskMax(m)) + " " + sounds.back());
    };
    Press({0, 0});
    Drag({1, 0});
    Frame();
    Release({1, 0});
    EXPECT_EQ(events, (std::vector<std::string>{"starting 0 2 0", "down", "failed 2 0 failed", "up"}));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].validPointsLeft, 1);
    ASSERT_EQ(failures[0].touchedInvalidPoints.size(), 1u);  // the one on the path, not the other
    EXPECT_NEAR(failures[0].touchedInvalidPoints[0].x, 1, 1e-5f);
    EXPECT_NEAR(failures[0].touchedInvalidPoints[0].y, 0.1f, 1e-5f);

    // The stroke that completes the stage tells no failure.
    events.clear();
    Press({-0.5f, -0.15f});
    Drag({3, -0.15f});
    Frame();
    Release({3, -0.15f});
    EXPECT_EQ(events, (std::vector<std::string>{"starting 0 2 0", "down", "completed", "up"}));
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(ControllerTest, HintModeErasesHintMasksOnlyAndForgivesInvalidPoints) {
    RendererMask* hint = Layer({0, 0, 0});
    RendererMask* other = Layer({0, 0, 0});
    ctrl->StartStage({hint, other});
    Points({{0, 0}, {2, 0}}, true);
    Points({{1, 0}}, false);
    ctrl->rendererMasks = {hint};
    ctrl->EnableHintMode(true);
    Press({0, 0});
    Drag({1, 0});
    Frame();
    EXPECT_GT(MaskMax(hint), 0);
    EXPECT_EQ(MaskMax(other), 0);
    Release({1, 0});  // (2, 0) missed: fails, clears the hint mask
    EXPECT_EQ(sounds, (std::vector<std::string>{"failed"}));
    EXPECT_EQ(MaskMax(hint), 0);
    Press({0, 0});
    Drag({2, 0});
    Frame();
    Release({2, 0});
    EXPECT_EQ(sounds.back(), "complete");
}

TEST_F(ControllerTest, PointerCountingEdgeCases) {
    ctrl->StartStage({Layer({0, 0, 0})});
    Points({{0, 0}, {-2, 0}}, true);
    Points({{-1, 0}}, false);  // between the fingers: a line from the first would touch it
    // A second finger moves the eraser at once, without a line from the first.
    Press({-2, 0});
    Press({0, 0});
    EXPECT_EQ(ctrl->PointerDownCount(), 2);
    EXPECT_EQ(ctrl->EraserPosition(), Vec2(0, 0));
    Release({0, 0});  // the first release judges
    EXPECT_EQ(sounds, (std::vector<std::string>{"complete"}));
    Release({0, 0});
    EXPECT_EQ(ctrl->PointerDownCount(), 0);
    EXPECT_EQ(sounds.size(), 1u);  // already complete: no judgement, no sound
    EXPECT_EQ(events.back(), "up");
    Release({0, 0});  // without a press
    EXPECT_EQ(ctrl->PointerDownCount(), 0);

    ctrl->StartStage({});
    Points({{5, 5}}, true);
    Release({0, 0});  // a release without a press still judges
    EXPECT_EQ(sounds.back(), "failed");
}

TEST_F(ControllerTest, ReleaseTakesOneSmoothingStepOnly) {
    ctrl->StartStage({Layer({0, 0, 0})});
    Points({{1, 0}}, true);
    Press({0, 0});
    Engine::Get().Step(1.0f / 60);
    ctrl->OnPointerUp(Screen({1, 0}));  // a quarter of the way: (1, 0) stays out of reach
    EXPECT_NEAR(ctrl->EraserPosition().x, 0.25f, 1e-5f);
    EXPECT_EQ(sounds, (std::vector<std::string>{"failed"}));
}

}  // namespace
}  // namespace erasetest
