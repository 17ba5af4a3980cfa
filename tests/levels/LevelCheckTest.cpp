// Every shipped level, stage by stage, through the real pointer path: the planned stroke
// solves each stage, careless strokes fail, and the points sit where they should.
// With SCRUBLA_LEVEL_SHOTS=DIR each stage is also drawn at its start and once solved.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "LevelRig.h"
#include "engine/core/Engine.h"
#include "engine/gfx/Renderer.h"
#include "erase/PointDetectManager.h"
#include "levelcheck/StageRules.h"

namespace leveltest {
namespace {

using namespace eng;
using namespace scr;
// The rules a stage must keep are the level checker's (scrubla --check-levels).
using namespace scr::stagerules;

constexpr int kDesignedLevels = 24;

class LevelCheck : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { rig.SetUp(); }
    void TearDown() override { rig.TearDown(); }
    void Shot(const std::string& what) {
        if (shots.empty()) return;
        char name[64];
        std::snprintf(name, sizeof name, "level_%02d_%s.png", GetParam(), what.c_str());
        rig.Shoot((std::filesystem::path(shots) / name).string());
    }
    LevelRig rig;
    std::string shots = std::getenv("SCRUBLA_LEVEL_SHOTS") ? std::getenv("SCRUBLA_LEVEL_SHOTS") : "";
};

TEST_P(LevelCheck, EachStageTakesOneCarefulStrokeAndCarelessOnesFail) {
    const int designed = GetParam();
    LevelController* level = rig.Open(designed);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->designId, designed);
    for (int i = 0; i < level->StageCount(); ++i) {
        SCOPED_TRACE("stage " + std::to_string(i + 1));
        const auto& stage = level->GetStage(i);
        rig.StartStage(i);
        Shot("stage" + std::to_string(i + 1));
        const StrokeProblem problem = rig.Problem();
        ASSERT_FALSE(problem.validPoints.empty()) << "nothing to erase";
        ASSERT_FALSE(problem.invalidPoints.empty()) << "nothing to keep: scrubbing everything would win";
        for (const std::string& why : PointProblems(problem, stage)) ADD_FAILURE() << why;
        const std::vector<Vec2> swipe = StraightSwipe(BoundsOf(problem.validPoints));
        EXPECT_FALSE(StrokeSatisfies(swipe, problem)) << "a straight swipe solves it";
        EXPECT_FALSE(rig.PlayStroke(swipe));
        EXPECT_FALSE(rig.PlayStroke(ZigZag()));
        EXPECT_EQ(rig.failures, 2 * (i + 1)) << "both careless strokes are undone";
        if (designed <= 2) {
            // The tutorial hand traces the valid points in order: that trace must win.
            EXPECT_TRUE(StrokeSatisfies(problem.validPoints, problem)) << "the hand's path fails";
        }
        std::string why;
        ASSERT_TRUE(rig.PlayPlanned(&why)) << why;
        EXPECT_TRUE(PointDetectManager::Current()->pointGroups.empty());
        level->GetStage(i).OnCompleted();
        rig.Step();
        Shot("stage" + std::to_string(i + 1) + "_solved");
    }
    EXPECT_EQ(rig.failures, 2 * level->StageCount());
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelCheck, ::testing::Range(1, kDesignedLevels + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace leveltest
