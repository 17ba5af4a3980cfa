// The autoplayer on a stage whose points move with their objects: it watches them loop,
// plans around every place a keep-point visits and waits on a moving valid point's path,
// and its stroke wins through the real pointer path whatever the phase it starts at.
#include <cmath>

#include "EraseFixture.h"
#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "erase/EraseAutoplayer.h"

namespace erasetest {
namespace {

// Moves its object back and forth along `axis` once every `period` seconds.
class Swing : public Component {
public:
    Vec2 base{0}, axis{1, 0};
    float period = 1.5f;
    void Update() override {
        const float s = std::sin(6.2831853f * Time::time / period);
        transform().SetLocalPosition({base.x + axis.x * s, base.y + axis.y * s, 0});
    }
};

class MovingPointsTest : public EraseFixture {
protected:
    void SetUp() override {
        EraseFixture::SetUp();
        Input::Install();
        EventSystem::Get().Install();
    }
    void TearDown() override {
        Input::Clear();
        EraseFixture::TearDown();
    }
    // A collection on an object that swings; its points are local to the object.
    void Swinging(std::vector<Vec2> pts, bool valid, Vec2 base, Vec2 axis) {
        auto* go = GameObject::Create(valid ? "MovingValid" : "MovingKeep");
        go->SetActive(false);
        auto* s = go->AddComponent<Swing>();
        s->base = base;
        s->axis = axis;
        go->transform().SetLocalPosition({base.x, base.y, 0});
        auto* c = go->AddComponent<PointCollection>();
        *c->points = std::move(pts);
        c->valid = valid;
        c->isStatic = false;
        go->SetActive(true);
    }
};

TEST_F(MovingPointsTest, TheAutoplayerWinsAStageWhosePointsMoveFromAnyPhase) {
    RendererMask* layer = Layer({0, 0, 0}, 4.5f, 4.5f);
    // A keep-point sweeping up and down between two valid points, and a valid point
    // sweeping left and right below them.
    Points({{-1.5f, 0.8f}, {1.5f, 0.8f}}, true);
    Swinging({{0, 0}}, false, {0, 0.8f}, {0, 1.0f});
    Swinging({{0, 0}}, true, {0, -1.4f}, {0.7f, 0});
    const std::vector<PointGroup> registered = detect->pointGroups;
    for (int startAfter : {0, 23, 51}) {
        SCOPED_TRACE("start after " + std::to_string(startAfter) + " frames");
        // The stage as it began (a win empties the registry).
        detect->pointGroups = registered;
        detect->ResetPoints();
        ctrl->StartStage({layer});
        for (int i = 0; i < startAfter; ++i) Engine::Get().Step(1.0f / 60);
        auto* bot = GameObject::Create("Bot")->AddComponent<EraseAutoplayer>();
        bot->controller = ctrl;
        bool done = false;
        EraseAutoplayer::Result result;
        ASSERT_TRUE(bot->Play([&](const EraseAutoplayer::Result& r) {
            result = r;
            done = true;
        }));
        for (int i = 0; i < 3000 && !done; ++i) Engine::Get().Step(1.0f / 60);
        ASSERT_TRUE(done);
        EXPECT_TRUE(result.planned) << result.reason;
        EXPECT_TRUE(result.completed) << (result.touchedInvalid ? "touched the keep-point" : "missed a point");
        EXPECT_EQ(result.loopFrames, 90);  // 1.5 s at 60 frames a second
        EXPECT_GE(result.watchedFrames, 180);
        Destroy(bot->gameObject());
    }
}

}  // namespace
}  // namespace erasetest
