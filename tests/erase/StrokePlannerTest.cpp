#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "erase/Segment.h"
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
    const std::vector<Case> cases = {
        {"straight row", {{-1, 0}, {0, 0}, {1, 0}}, {{0, 1}}, true},
        {"wall between", {{-1, 0}, {1, 0}}, {{0, -0.3f}, {0, -0.15f}, {0, 0}, {0, 0.15f}, {0, 0.3f}}, true},
        {"ring around", {{0, 0}, {2, 2}}, {{0.4f, 0}, {-0.4f, 0}, {0, 0.4f}, {0, -0.4f}, {0.28f, 0.28f}}, true},
        {"no valid points", {}, {{0, 0}}, true},
        {"valid on top of invalid", {{0, 0}}, {{0.01f, 0}}, false},
        {"walled in",
         {{0, 0}, {3, 0}},
         {{0.3f, 0},
          {-0.3f, 0},
          {0, 0.3f},
          {0, -0.3f},
          {0.21f, 0.21f},
          {-0.21f, 0.21f},
          {0.21f, -0.21f},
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

// One point per entry of `at`, sampled over `frames` frames: at[k](f) is point k at frame f.
std::vector<std::vector<Vec2>> Sampled(int frames, const std::vector<std::function<Vec2(int)>>& at) {
    std::vector<std::vector<Vec2>> out(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f)
        for (const auto& p : at) out[size_t(f)].push_back(p(f));
    return out;
}
Vec2 Circle(int f, int period, float r = 0.5f) {
    const float a = 6.2831853f * float(f % period) / float(period);
    return {r * std::cos(a), r * std::sin(a)};
}

TEST(StrokePlannerTest, FindsTheLoopOfAMotionSeenTwice) {
    struct Case {
        const char* name;
        std::vector<std::vector<Vec2>> frames;
        int period;
    };
    const Case cases[] = {
        {"a circle of 40 frames", Sampled(100, {[](int f) { return Circle(f, 40); }}), 40},
        {"seen less than twice", Sampled(70, {[](int f) { return Circle(f, 40); }}), 0},
        {"standing still", Sampled(100, {[](int) { return Vec2(1, 2); }}), 0},
        {"still for a while, then a loop of 25",
         Sampled(120, {[](int f) { return f < 30 ? Vec2(0.5f, 0) : Circle(f - 30, 25); }}), 25},
        {"two points, loops of 20 and 30",
         Sampled(150, {[](int f) { return Circle(f, 20); }, [](int f) { return Circle(f, 30) + Vec2(2, 0); }}), 60},
        // A back-and-forth passes its middle twice a loop: the period is the whole swing.
        {"a swing of 48 frames", Sampled(120, {[](int f) { return Vec2(std::sin(6.2831853f * float(f) / 48.0f), 0); }}),
         48},
    };
    for (const Case& c : cases) EXPECT_EQ(LoopPeriod(c.frames), c.period) << c.name;
}

TEST(StrokePlannerTest, MovingPointsAreAvoidedEverywhereTheyGoAndWaitedFor) {
    // Two valid points either side of a keep-point that swings up and down across the
    // straight line between them; a third valid point circles above.
    StrokeProblem p;
    p.radius = 0.2f;
    p.area = {-4, -4, 8, 8};
    p.validPoints = {{-1.5f, 0}, {1.5f, 0}, {0, 2.5f}};
    p.invalidPoints = {{0, 0}};
    p.invalidTracks.resize(1);
    for (int f = 0; f < 60; ++f) p.invalidTracks[0].push_back({0, 1.2f * std::sin(6.2831853f * float(f) / 60)});
    p.validTracks.resize(3);
    for (int f = 0; f < 60; ++f) p.validTracks[2].push_back(Vec2(0, 2.5f) + Circle(f, 60, 0.4f));
    const StrokePlan plan = PlanStroke(p);
    ASSERT_TRUE(plan.ok) << plan.reason;
    EXPECT_TRUE(StrokeSatisfies(plan.path, p));
    for (Vec2 bad : p.invalidTracks[0]) {
        StrokeProblem one;
        one.radius = p.radius;
        one.invalidPoints = {bad};
        EXPECT_TRUE(StrokeSatisfies(plan.path, one)) << "passes near (" << bad.x << ", " << bad.y << ")";
    }
    // The circling point is waited for on its own track, the others are passed over.
    ASSERT_EQ(plan.dwells.size(), 1u);
    EXPECT_EQ(plan.dwells[0].valid, 2u);
    const Vec2 spot = plan.path[plan.dwells[0].waypoint];
    float nearest = 1e9f;
    for (Vec2 q : p.validTracks[2]) nearest = std::min(nearest, glm::length(q - spot));
    EXPECT_LT(nearest, p.margin);

    // Planned as if frozen at its middle, the swinging keep-point is run into.
    StrokeProblem swing = p, still = p;
    swing.validPoints.pop_back();
    swing.validTracks.clear();
    still = swing;
    still.invalidTracks.clear();
    ASSERT_TRUE(PlanStroke(swing).ok);
    EXPECT_TRUE(StrokeSatisfies(PlanStroke(swing).path, swing));
    EXPECT_FALSE(StrokeSatisfies(PlanStroke(still).path, swing));

    // A valid point that only ever passes through where a keep-point also goes.
    StrokeProblem trapped = p;
    trapped.validTracks[2].clear();
    for (int f = 0; f < 60; ++f) trapped.validTracks[2].push_back({0.1f, 1.0f * std::sin(6.2831853f * float(f) / 60)});
    trapped.validPoints[2] = trapped.validTracks[2][0];
    const StrokePlan none = PlanStroke(trapped);
    EXPECT_FALSE(none.ok);
    EXPECT_NE(none.reason.find("never comes clear"), std::string::npos) << none.reason;
}

}  // namespace

namespace {
// A fixed scatter, so every run plans the same problem.
std::vector<Vec2> Scatter(size_t n, float x0, float x1, float y0, float y1, uint32_t seed) {
    std::vector<Vec2> out;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float u = float(seed >> 8) / float(1 << 24);
        seed = seed * 1664525u + 1013904223u;
        const float v = float(seed >> 8) / float(1 << 24);
        out.push_back({x0 + (x1 - x0) * u, y0 + (y1 - y0) * v});
    }
    return out;
}
}  // namespace

// Past the stage's bound the planner says so at once; within a raised bound, many points
// (where the plan goes through its buckets and its curve order) still give a stroke that
// holds the rule, by the plain check of every point against every leg.
TEST(StrokePlannerTest, ManyPointsArePlannedByTheRuleOrRefusedPastTheBound) {
    StrokeProblem p;
    p.radius = 0.05f;
    p.area = {-4, -4, 8, 8};
    p.validPoints = Scatter(kMaxStagePoints + 1, -3, 3, -3, 0, 1);
    StrokePlan plan = PlanStroke(p);
    EXPECT_FALSE(plan.ok);
    EXPECT_EQ(plan.reason, "the stage has 1001 points, more than the 1000 a plan takes");

    p.validPoints = Scatter(3000, -3, 3, -3, -0.5f, 2);
    p.invalidPoints = Scatter(800, -3, 3, 0.5f, 3, 3);
    p.maxPoints = 10000;
    plan = PlanStroke(p);
    ASSERT_TRUE(plan.ok) << plan.reason;
    auto near = [&](Vec2 q) {
        for (size_t i = 0; i + 1 < plan.path.size(); ++i)
            if (Segment::Make(plan.path[i], plan.path[i + 1]).GetDistance(q) < p.radius) return true;
        return plan.path.size() == 1 && glm::length(q - plan.path[0]) < p.radius;
    };
    size_t missed = 0, touched = 0;
    for (Vec2 q : p.validPoints) missed += !near(q);
    for (Vec2 q : p.invalidPoints) touched += near(q);
    EXPECT_EQ(missed, 0u);
    EXPECT_EQ(touched, 0u);
    EXPECT_TRUE(StrokeSatisfies(plan.path, p));
    // The bucketed check is as exact as the plain one: thousands of places just inside the
    // radius of some leg all count as reached, and one just outside every leg does not.
    StrokeProblem probes;
    probes.radius = p.radius;
    uint32_t seed = 7;
    for (size_t k = 0; k < 3000; ++k) {
        seed = seed * 1664525u + 1013904223u;
        const size_t leg = (seed >> 8) % (plan.path.size() - 1);
        const float t = float((seed >> 4) & 255) / 255.0f, angle = float(seed % 6283) / 1000.0f;
        const Vec2 on = plan.path[leg] + (plan.path[leg + 1] - plan.path[leg]) * t;
        const Vec2 q = on + Vec2(std::cos(angle), std::sin(angle)) * (p.radius * 0.98f);
        if (near(q)) probes.validPoints.push_back(q);
    }
    ASSERT_GT(probes.validPoints.size(), 2000u);
    EXPECT_TRUE(StrokeSatisfies(plan.path, probes));
    probes.invalidPoints = probes.validPoints;
    probes.validPoints.clear();
    EXPECT_FALSE(StrokeSatisfies(plan.path, probes));
}
