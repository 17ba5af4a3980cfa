/*
 * Checks planned strokes with the same rule that judges them: the path must touch each valid point
 * and no invalid one. The planner is run on solvable and unsolvable layouts, then the rule itself
 * is pinned at the radius.
 */
#include <gtest/gtest.h>

#include "erase/StrokePlanner.h"

using namespace eng;
using namespace scr;

namespace {

TEST(StrokePlannerTest, PlansAroundInvalidPointsOrSaysWhyNot) {
    struct Case {
        const char* name;
        std::vector<Vec2> valid, invalid;
        bool solvable;
    };
    // The eraser is 0.24 wide. The ring's nearest points are about 0.30 apart and let it through;
    // those of the last case are about 0.23 apart and shut it in.
    const std::vector<Case> cases = {
        {"straight row", {{-1, 0}, {0, 0}, {1, 0}}, {{0, 1}}, true},
        {"wall between", {{-1, 0}, {1, 0}}, {{0, -0.3f}, {0, -0.15f}, {0, 0}, {0, 0.15f}, {0, 0.3f}}, true},
        {"ring around", {{0, 0}, {2, 2}}, {{0.4f, 0}, {-0.4f, 0}, {0, 0.4f}, {0, -0.4f}, {0.28f, 0.28f}}, true},
        {"no valid points", {}, {{0, 0}}, true},
        {"valid on top of invalid", {{0, 0}}, {{0.01f, 0}}, false},
        {"walled in", {{0, 0}, {3, 0}},
         {{0.3f, 0}, {-0.3f, 0}, {0, 0.3f}, {0, -0.3f}, {0.21f, 0.21f}, {-0.21f, 0.21f}, {0.21f, -0.21f},
          {-0.21f, -0.21f}},
         false},
    };
    for (const Case& c : cases) {
        StrokeProblem p;
        p.validPoints = c.valid;
        p.invalidPoints = c.invalid;
        p.radius = 0.12f;
        p.area = {-4, -4, 8, 8};
        const StrokePlan plan = PlanStroke(p);
        EXPECT_EQ(plan.ok, c.solvable) << c.name << ": " << plan.reason;
        if (c.solvable) {
            // The full radius is the harder test for avoiding invalid points, the reduced one
            // below for reaching valid ones.
            EXPECT_TRUE(StrokeSatisfies(plan.path, p)) << c.name;
            // The eraser may lag by the margin: the rule must still hold with that slack.
            StrokeProblem slack = p;
            slack.radius = p.radius - p.margin;
            EXPECT_TRUE(StrokeSatisfies(plan.path, slack)) << c.name;
        } else {
            EXPECT_FALSE(plan.reason.empty()) << c.name;
        }
    }
}

TEST(StrokePlannerTest, SatisfiesIsStrictAtTheRadius) {
    StrokeProblem p;
    p.radius = 0.5f;
    // Exactly at the radius counts as untouched: a valid point there is missed, an invalid one is
    // spared.
    p.validPoints = {{0, 0.5f}};
    EXPECT_FALSE(StrokeSatisfies({{-1, 0}, {1, 0}}, p));
    p.validPoints = {{0, 0.49f}};
    p.invalidPoints = {{0, -0.5f}};
    EXPECT_TRUE(StrokeSatisfies({{-1, 0}, {1, 0}}, p));
    p.invalidPoints = {{0, -0.49f}};
    EXPECT_FALSE(StrokeSatisfies({{-1, 0}, {1, 0}}, p));
}

}  // namespace
