/*
 * Sets up collections of points, sweeps circles or line segments over them through the manager and
 * checks which points were erased. A collection registers a group with the manager as it wakes, so
 * indices into pointGroups follow the order of the Collection calls. The result pair counts the
 * points left in valid groups first and the points erased from invalid groups second. The engine
 * is global state, so it is reset on both sides of a test and the manager is made before the
 * collections.
 */
#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "erase/PointCollection.h"
#include "erase/PointDetectManager.h"
#include "erase/Segment.h"

using namespace eng;
using namespace scr;

namespace {

class PointDetectTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        manager = GameObject::Create("Detect")->AddComponent<PointDetectManager>();
    }
    void TearDown() override { Engine::Get().Reset(); }

    // A collection on a fresh object at `pos`; registration happens as it wakes.
    PointCollection* Collection(std::vector<Vec2> pts, bool valid, bool isStatic = true, Vec3 pos = Vec3(0)) {
        auto* go = GameObject::Create("c");
        // Keeps the component asleep until its points, flags and position are in place. A static
        // collection moves its points to world space as it wakes, so a position set later would
        // not reach them.
        go->SetActive(false);
        go->transform().SetLocalPosition(pos);
        auto* c = go->AddComponent<PointCollection>();
        *c->points = std::move(pts);
        c->valid = valid;
        c->isStatic = isStatic;
        go->SetActive(true);
        return c;
    }
    std::pair<int, int> Results() const {
        // No count can be -1, so an output that GetResults failed to write shows up in the
        // comparison.
        int remaining = -1, removed = -1;
        manager->GetResults(remaining, removed);
        return {remaining, removed};
    }
    PointDetectManager* manager = nullptr;
};

TEST_F(PointDetectTest, CircleIsStrictAtTheRadius) {
    const float r = 0.3f;
    // The first point lies exactly on the radius and stays, the second lies just inside and goes.
    // The third is about 0.30007 from the centre on a diagonal and stays too, though both its
    // coordinates are smaller than the radius.
    Collection({{r, 0}, {0, 0.999f * r}, {-r * 0.7071068f, -r * 0.7071068f - 1e-4f}}, true);
    manager->CheckCircle({0, 0}, r);
    const PointGroup& g = manager->pointGroups.at(0);
    EXPECT_EQ(g.removedData, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(g.remainingCount, 2);
}

TEST_F(PointDetectTest, SegmentDistances) {
    struct Case {
        Vec2 p;
        float distance;
    };
    const Segment s = Segment::Make({0, 0}, {1, 0});
    // Beside the segment the distance is perpendicular, past an end it runs to that end: (2, 1) is
    // sqrt(1 + 1) from (1, 0).
    for (const Case& c : {Case{{0.5f, 0.09f}, 0.09f}, Case{{1.05f, 0}, 0.05f}, Case{{-0.2f, 0}, 0.2f},
                          Case{{0.3f, -0.4f}, 0.4f}, Case{{2, 1}, std::sqrt(2.0f)}})
        EXPECT_NEAR(s.GetDistance(c.p), c.distance, 1e-6f) << c.p.x << "," << c.p.y;
    // With both ends equal there is no direction to project on, and the distance is that to the
    // point: (3, 4) gives 5.
    const Segment zero = Segment::Make({1, 1}, {1, 1});
    EXPECT_FLOAT_EQ(zero.GetDistance({4, 5}), 5.0f);

    // The second point lies past the end but within 0.1 of it, so the ends are round. The last
    // sits exactly at the radius and stays.
    Collection({{0.5f, 0.09f}, {1.05f, 0}, {-0.2f, 0}, {0.5f, 0.1f}}, true);
    manager->CheckLine({0, 0}, {1, 0}, 0.1f);
    EXPECT_EQ(manager->pointGroups[0].removedData, (std::vector<bool>{true, true, false, false}));
}

TEST_F(PointDetectTest, ResultsCountEveryGroupAndResetOrClearThem) {
    Collection({{0, 0}, {5, 5}}, true);
    Collection({{0.1f, 0}, {9, 9}, {0, 0.1f}}, false);
    manager->CheckCircle({0, 0}, 0.5f);
    // Of the valid group (5, 5) is left; of the invalid group the two points near the origin are
    // gone.
    EXPECT_EQ(Results(), std::make_pair(1, 2));
    manager->ResetPoints();
    EXPECT_EQ(Results(), std::make_pair(2, 0));
    EXPECT_EQ(manager->pointGroups[1].remainingCount, 3);
    manager->CheckCircle({5, 5}, 0.5f);
    EXPECT_EQ(Results(), std::make_pair(1, 0));
    manager->Clear();
    EXPECT_EQ(Results(), std::make_pair(0, 0));
    EXPECT_TRUE(manager->pointGroups.empty());
}

TEST_F(PointDetectTest, HintModeLeavesInvalidGroupsUntouched) {
    Collection({{0, 0}}, true);
    Collection({{0, 0}}, false);
    manager->DisableInvalidPoints(true);
    manager->CheckCircle({0, 0}, 1);
    // The invalid point lies at the circle's centre as well, yet the removed count stays 0.
    EXPECT_EQ(Results(), std::make_pair(0, 0));
    manager->DisableInvalidPoints(false);
    // Brings the valid point back, so the sweep that follows has one point of each kind to erase.
    manager->ResetPoints();
    manager->CheckLine({-1, 0}, {1, 0}, 0.5f);
    EXPECT_EQ(Results(), std::make_pair(0, 1));
}

TEST_F(PointDetectTest, DestroyedGroupStillCountsButCannotBeErased) {
    PointCollection* c = Collection({{0, 0}, {1, 0}}, true);
    Collection({{3, 0}}, true)->gameObject()->SetActive(false);  // inactive still exists
    Destroy(c->gameObject());
    // Lets the destruction take effect before the sweep, which passes over the points of both
    // groups.
    Engine::Get().Step(0.016f);
    manager->CheckLine({-1, 0}, {4, 0}, 0.5f);
    EXPECT_EQ(Results(), std::make_pair(2, 0));
    EXPECT_EQ(manager->pointGroups[1].remainingCount, 0);
}

// Both collections start with the same world point (11, 0). After the move to x = 20 the static
// one is still hit at 11, while the moving one is hit at 20 + 1 = 21.
TEST_F(PointDetectTest, StaticPointsArePlacedOnceMovingOnesAtEveryTest) {
    PointCollection* fixed = Collection({{1, 0}}, true, true, Vec3(10, 0, 0));
    PointCollection* moving = Collection({{1, 0}}, true, false, Vec3(10, 0, 0));
    EXPECT_EQ((*fixed->points)[0], Vec2(11, 0));  // rewritten in place, shared with the group
    EXPECT_EQ(manager->pointGroups[0].points, fixed->points);
    EXPECT_EQ((*moving->points)[0], Vec2(1, 0));

    fixed->transform().SetLocalPosition({20, 0, 0});
    moving->transform().SetLocalPosition({20, 0, 0});
    manager->CheckCircle({21, 0}, 0.1f);
    EXPECT_EQ(manager->pointGroups[0].remainingCount, 1);
    EXPECT_EQ(manager->pointGroups[1].remainingCount, 0);
    manager->CheckCircle({11, 0}, 0.1f);
    EXPECT_EQ(manager->pointGroups[0].remainingCount, 0);
}

TEST_F(PointDetectTest, CurrentIsFoundAgainAfterTheOldOneDies) {
    EXPECT_EQ(PointDetectManager::Current(), manager);
    Destroy(manager->gameObject());
    Engine::Get().Step(0.016f);
    // A destroyed manager must not be handed out, and the next call has to search again rather
    // than remember that there was none.
    EXPECT_EQ(PointDetectManager::Current(), nullptr);
    auto* next = GameObject::Create("Detect2")->AddComponent<PointDetectManager>();
    EXPECT_EQ(PointDetectManager::Current(), next);
}

TEST_F(PointDetectTest, TemplateWithBadPointListIsRejectedNamingFileAndObject) {
    ComponentRegistry::Register<PointCollection>("PointCollection");
    LogCapture cap;
    // The second entry, [2], lacks a coordinate. The whole template fails, so not even the
    // well-formed first point is registered.
    auto tpl = Template::Parse(R"({"name": "Level", "children": [{"name": "Cat",
        "components": [{"type": "PointCollection", "points": [[0, 1], [2]]}]}]})",
                               "levels/bad.json");
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->Instantiate(), nullptr);
    EXPECT_TRUE(cap.Contains("levels/bad.json")) << (cap.lines().empty() ? "" : cap.lines()[0].text);
    EXPECT_TRUE(cap.Contains("Level/Cat"));
    EXPECT_TRUE(manager->pointGroups.empty());

    // Shows that the rejection above comes from the list alone. The object's x of 1 moves (2, 3)
    // to (3, 3).
    auto good = Template::Parse(R"({"name": "Level", "transform": {"position": [1, 0, 0]},
        "components": [{"type": "PointCollection", "valid": false, "points": [[0, 1], [2, 3]]}]})",
                                "levels/good.json");
    ASSERT_TRUE(good && good->Instantiate());
    ASSERT_EQ(manager->pointGroups.size(), 1u);
    EXPECT_FALSE(manager->pointGroups[0].valid);
    EXPECT_EQ((*manager->pointGroups[0].points)[1], Vec2(3, 3));
}

}  // namespace
