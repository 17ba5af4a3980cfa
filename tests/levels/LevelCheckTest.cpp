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

namespace leveltest {
namespace {

using namespace eng;
using namespace scr;

constexpr int kDesignedLevels = 24;

Rect BoundsOf(const std::vector<Vec2>& pts) {
    Vec2 lo = pts.front(), hi = pts.front();
    for (Vec2 p : pts) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// A player who swipes straight across the picture through the middle of what must go.
std::vector<Vec2> StraightSwipe(const Rect& valid) {
    const Vec2 c{valid.x + valid.width / 2, valid.y + valid.height / 2};
    if (valid.width >= valid.height) return {{kPictureArea.xMin(), c.y}, {kPictureArea.xMax(), c.y}};
    return {{c.x, kPictureArea.yMax()}, {c.x, kPictureArea.yMin()}};
}

// The part of the line through `c` along `d` that lies inside the picture.
std::vector<Vec2> Across(Vec2 c, Vec2 d) {
    float t0 = -100, t1 = 100;
    for (int axis = 0; axis < 2; ++axis) {
        const float lo = axis ? kPictureArea.yMin() : kPictureArea.xMin();
        const float hi = axis ? kPictureArea.yMax() : kPictureArea.xMax();
        if (std::abs(d[axis]) < 1e-6f) continue;
        float a = (lo - c[axis]) / d[axis], b = (hi - c[axis]) / d[axis];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    return {c + d * t0, c + d * t1};
}

// Every straight swipe across the whole picture, at every angle, that passes over all
// the valid points; the stage is well made when each of them touches something to keep.
std::vector<std::vector<Vec2>> SwipesOverAllValid(const StrokeProblem& p) {
    std::vector<std::vector<Vec2>> out;
    for (int deg = 0; deg < 180; deg += 3) {
        const float a = glm::radians(float(deg));
        const Vec2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
        float lo = 1e9f, hi = -1e9f;
        for (Vec2 v : p.validPoints) {
            lo = std::min(lo, glm::dot(v, n));
            hi = std::max(hi, glm::dot(v, n));
        }
        if (hi - lo >= 2 * p.radius) continue;
        for (int k = 1; k < 6; ++k) {
            const float off = (hi - p.radius) + (lo + p.radius - (hi - p.radius)) * float(k) / 6;
            out.push_back(Across(n * off, d));
        }
    }
    return out;
}

// A player who scrubs the whole picture, row by row.
std::vector<Vec2> ZigZag() {
    std::vector<Vec2> path;
    bool left = true;
    for (float y = kPictureArea.yMax() - 0.2f; y > kPictureArea.yMin(); y -= 0.4f, left = !left) {
        path.push_back({left ? kPictureArea.xMin() : kPictureArea.xMax(), y});
        path.push_back({left ? kPictureArea.xMax() : kPictureArea.xMin(), y});
    }
    return path;
}

// True when `world` falls on a visible texel of one of the masked sprites.
bool OnLayer(const std::vector<Ref<RendererMask>>& masks, Vec2 world) {
    for (const auto& m : masks) {
        auto* sr = m->gameObject()->GetComponent<SpriteRenderer>();
        if (!sr || !sr->sprite) continue;
        const Sprite& s = *sr->sprite;
        const Vec4 local = glm::inverse(m->transform().localToWorldMatrix()) * Vec4(world, 0, 1);
        const Vec2 px = s.pivotPixels() + Vec2(local.x, local.y) * s.pixelsPerUnit();
        if (px.x < 0 || px.y < 0 || px.x >= s.rect().width || px.y >= s.rect().height) continue;
        if (s.texture()->GetPixel(int(s.rect().x + px.x), int(s.rect().y + px.y)).a > 0.5f) return true;
    }
    return false;
}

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
        for (Vec2 p : problem.validPoints) {
            EXPECT_TRUE(kPictureArea.Contains(p)) << p.x << ", " << p.y;
            EXPECT_TRUE(OnLayer(stage.rendererMasks, p)) << "valid point off the layer to erase: " << p.x << ", " << p.y;
        }
        for (Vec2 p : problem.invalidPoints) EXPECT_TRUE(kPictureArea.Contains(p)) << p.x << ", " << p.y;
        const std::vector<Vec2> swipe = StraightSwipe(BoundsOf(problem.validPoints));
        EXPECT_FALSE(StrokeSatisfies(swipe, problem)) << "a straight swipe solves it";
        for (const auto& line : SwipesOverAllValid(problem))
            EXPECT_FALSE(StrokeSatisfies(line, problem)) << "the straight swipe from (" << line[0].x << ", " << line[0].y
                                                         << ") to (" << line[1].x << ", " << line[1].y << ") solves it";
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
