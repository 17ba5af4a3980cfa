// The geometry behind the checker's person: how far a point lies from what shows, how a
// person's scrub covers what shows, and how a finger moves along a path.
#include <gtest/gtest.h>

#include <cmath>

#include "levelcheck/Fairness.h"
#include "levelcheck/SkinReach.h"

namespace {

using namespace eng;
using namespace scr;
using namespace scr::fairness;

// A target image over [-2, 2] x [-2, 2] at 0.01 a cell, on inside `rect` (edges included).
TargetImage Showing(const Rect& rect) {
    TargetImage t;
    t.cell = 0.01f;
    t.origin = {-2, -2};
    t.width = t.height = 401;
    t.on.assign(size_t(t.width) * size_t(t.height), 0);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            const Vec2 c = t.Centre(x, y);
            t.on[size_t(y) * size_t(t.width) + size_t(x)] = c.x >= rect.xMin() - 1e-4f && c.x <= rect.xMax() + 1e-4f &&
                                                            c.y >= rect.yMin() - 1e-4f && c.y <= rect.yMax() + 1e-4f;
        }
    t.Index();
    return t;
}

TEST(Fairness, DistancesAreToWhatShows) {
    const TargetImage t = Showing({-1, -0.5f, 2, 1});
    EXPECT_NEAR(t.DistanceTo({1.5f, 0}, 2), 0.5f, 0.011f);
    EXPECT_NEAR(t.DistanceTo({1.3f, 0.9f}, 2), 0.5f, 0.011f);  // to the corner (1, 0.5)
    EXPECT_EQ(t.DistanceTo({0, 0}, 2), 0);
    EXPECT_NEAR(t.Depth({0.9f, 0}, 1), 0.1f, 0.011f);
    EXPECT_NEAR(t.Depth({0, 0.2f}, 1), 0.3f, 0.011f);
    EXPECT_EQ(t.Depth({1.5f, 0}, 1), 0);
    const Rect b = t.Bounds();
    EXPECT_NEAR(b.xMin(), -1, 0.011f);
    EXPECT_NEAR(b.yMax(), 0.5f, 0.011f);

    std::vector<std::string> lines = ClearanceProblems(t, {{0, 0}, {0.96f, 0}}, {{1.5f, 0}, {0, 1.4f}}, 0.42f, nullptr);
    const std::vector<std::string> want = {
        "keep-point (1.50, 0.00) lies 0.50 from the visible target (at least 2 x r_max = 0.84)",
        "keep-point (1.50, 0.00) lies 0.54 from valid point (0.96, 0.00) (at least 2 x r_max = 0.84)",
        "valid point (0.96, 0.00) lies only 0.05 inside the visible target (at least 0.15)"};
    EXPECT_EQ(lines, want);
}

TEST(Fairness, APersonsScrubRunsEdgeToEdgeInRowsAFewRadiiApart) {
    const Rect screen{-2.7f, -4.8f, 5.4f, 9.6f};
    struct Case {
        const char* name;
        Rect target;
        float radius;
        bool across;
        int rows;
    };
    const Case cases[] = {
        {"a wide band across", {-1, -0.5f, 2, 1}, 0.25f, true, 3},   // 1 / 0.45 -> 3 rows
        {"the same band down", {-1, -0.5f, 2, 1}, 0.25f, false, 5},  // 2 / 0.45 -> 5 columns
        {"a big skin", {-1, -1, 2, 2}, 0.42f, true, 3},
        {"a small skin", {-1, -1, 2, 2}, 0.2f, false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = PersonScrub(Showing(c.target), c.radius, c.across, screen);
        ASSERT_EQ(path.size(), size_t(2 * c.rows));
        const float over = kScrubOvershoot * c.radius, spacing = kScrubRows * c.radius;
        for (size_t k = 0; k < path.size(); k += 2) {
            const Vec2 a = path[k], b = path[k + 1];
            // Each row runs its whole width plus the overshoot, back and forth.
            const float lo = c.across ? c.target.xMin() : c.target.yMin(),
                        hi = c.across ? c.target.xMax() : c.target.yMax();
            const float from = c.across ? std::min(a.x, b.x) : std::min(a.y, b.y);
            const float to = c.across ? std::max(a.x, b.x) : std::max(a.y, b.y);
            EXPECT_NEAR(from, lo - over, 0.02f);
            EXPECT_NEAR(to, hi + over, 0.02f);
            EXPECT_EQ(c.across ? a.y : a.x, c.across ? b.y : b.x);
            if (k >= 2) {
                const float gap = c.across ? path[k - 2].y - a.y : a.x - path[k - 2].x;
                EXPECT_NEAR(gap, spacing, 1e-4f);
                // The finger turns at the end where the last row stopped.
                EXPECT_NEAR(glm::length(a - path[k - 1]), spacing, 1e-4f);
            }
        }
        // The rows are centred on the target and cover it with their bands.
        const float first = c.across ? path.front().y : path.front().x, last = c.across ? path.back().y : path.back().x;
        const float mid = c.across ? c.target.center().y : c.target.center().x;
        EXPECT_NEAR((first + last) / 2, mid, 0.01f);
        EXPECT_GE(std::abs(last - first) + spacing, (c.across ? c.target.height : c.target.width) - 0.02f);
    }
    EXPECT_TRUE(PersonScrub(TargetImage{}, 0.3f, true, screen).empty());
}

TEST(Fairness, AFingerMovesAtItsSpeedAlongThePathAndEndsOnItsLastPoint) {
    const std::vector<Vec2> path{{0, 0}, {1, 0}, {1, 0.5f}};
    const auto at = FingerSamples(path, 6.0f, 1.0f / 60);  // 0.1 a frame
    ASSERT_EQ(at.size(), 16u);                             // 1.5 long: 15 steps and the start
    for (size_t i = 1; i < at.size(); ++i) {
        const Vec2 d = at[i] - at[i - 1];
        // Each step is 0.1 along the path (the corner step cuts across it).
        EXPECT_LE(glm::length(d), 0.1f + 1e-4f);
        EXPECT_GE(std::abs(d.x) + std::abs(d.y), 0.1f - 1e-4f);
    }
    EXPECT_EQ(at.back(), path.back());
    EXPECT_NEAR(at[10].x, 1, 1e-4f);
}

}  // namespace
