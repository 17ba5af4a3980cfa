// Every shipped eraser skin on every shipped stage: with the skin's stamp and detection
// radius the planned stroke still wins through the pointer path, and scrubbing the whole
// picture still fails, so no skin makes a level unsolvable or trivial.

#include <gtest/gtest.h>

#include "LevelRig.h"
#include "engine/content/Assets.h"
#include "erase/EraserProperty.h"
#include "erase/PointDetectManager.h"

namespace leveltest {
namespace {

using namespace eng;
using namespace scr;

constexpr int kDesignedLevels = 24;
constexpr int kShippedSkins = 9;

class SkinLevels : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { rig.SetUp(); }
    void TearDown() override { rig.TearDown(); }
    LevelRig rig;
};

TEST_P(SkinLevels, EveryStageIsWonWithThisSkinAndScrubbingEverythingFails) {
    auto pool = Assets::Load<EraserPropertyPool>("erase/eraser_pool.json");
    // This count check guards the index on the next lines, and fails when a skin is added to or
    // removed from the pool without changing kShippedSkins, which also sets the test's parameter
    // range.
    ASSERT_TRUE(pool);
    ASSERT_EQ(pool->eraserProperties.size(), size_t(kShippedSkins));
    const auto skin = pool->eraserProperties[size_t(GetParam())];
    ASSERT_TRUE(skin);
    std::vector<Vec2> scrub;
    // The scrub path is a zigzag of full-width rows 0.4 apart, starting 0.2 below the top edge.
    // Each row adds two points, so the size before a row is 0, 2, 4 and so on; the remainder by 4
    // flips the direction, and each row starts on the side where the last one ended.
    for (float y = kPictureArea.yMax() - 0.2f; y > kPictureArea.yMin(); y -= 0.4f) {
        const bool left = scrub.size() % 4 == 0;
        scrub.push_back({left ? kPictureArea.xMin() : kPictureArea.xMax(), y});
        scrub.push_back({left ? kPictureArea.xMax() : kPictureArea.xMin(), y});
    }
    for (int designed = 1; designed <= kDesignedLevels; ++designed) {
        SCOPED_TRACE("level " + std::to_string(designed));
        LevelController* level = rig.Open(designed);
        ASSERT_TRUE(level);
        rig.ctrl->brushController->SetProperty(skin);
        ASSERT_FLOAT_EQ(rig.ctrl->brushController->detectPointRadius, skin->detectPointRadius);
        for (int i = 0; i < level->StageCount(); ++i) {
            SCOPED_TRACE("stage " + std::to_string(i + 1));
            rig.StartStage(i);
            // The scrub is judged by calculation against the points registered after StartStage
            // and is not played, so the stage is still unplayed when the planned stroke follows.
            EXPECT_FALSE(StrokeSatisfies(scrub, rig.Problem()))
                << "scrubbing everything wins with " << skin->id;
            std::string why;
            ASSERT_TRUE(rig.PlayPlanned(&why)) << skin->id << ": " << why;
            level->GetStage(i).OnCompleted();
            rig.Step();
        }
        // The old level gets a frame to go away before the next one is opened in the same rig.
        Destroy(level->gameObject());
        rig.Step();
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, SkinLevels, ::testing::Range(0, kShippedSkins),
                         [](const auto& info) { return "Skin" + std::to_string(info.param); });

}  // namespace
}  // namespace leveltest
