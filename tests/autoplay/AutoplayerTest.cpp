#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoplay/Autoplayer.h"
#include "engine/core/Engine.h"
#include "engine/platform/Input.h"

using namespace scr;

namespace {

// The base's waits and taps, driven by hand.
class Probe : public Autoplayer {
public:
    Probe() : Autoplayer("probe", 5) {}
    using Autoplayer::failure;
    using Autoplayer::stopped;
    using Autoplayer::Tap;
    using Autoplayer::WaitUntil;
    bool waited = false;
    eng::Routine Wait(std::function<bool()> ready, int frames) {
        co_await WaitUntil(std::move(ready), frames, "never ready");
        waited = true;
    }
};

class AutoplayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Input::Install();
        probe = eng::GameObject::Create("Probe")->AddComponent<Probe>();
    }
    void TearDown() override { eng::Input::Clear(); }
    // The frame about to run is `frames` while it runs.
    void Step() {
        ++frames;
        eng::Engine::Get().Step(1.0f / 60);
    }
    Probe* probe = nullptr;
    int frames = 0;
};

// The condition is looked at once a frame, the first time at once (the routine runs to its
// first wait when it starts); past `frames` frames without it the run has failed with the
// reason, and the routine goes on to be told so.
TEST_F(AutoplayerTest, WaitUntilReturnsTheFrameTheConditionHoldsOrFailsAfterItsFrames) {
    struct Case {
        int readyAt;  // frame from which the condition holds
        int limit;
        int returnsAfter;
        bool fails;
    };
    for (const Case c :
         {Case{0, 3, 0, false}, Case{2, 3, 2, false}, Case{3, 3, 3, false}, Case{4, 3, 3, true}, Case{9, 0, 0, true}}) {
        SCOPED_TRACE(::testing::Message() << "ready at " << c.readyAt << ", limit " << c.limit);
        eng::Engine::Get().Reset();
        probe = eng::GameObject::Create("Probe")->AddComponent<Probe>();
        frames = 0;
        probe->StartCoroutine(probe->Wait([this, c] { return frames >= c.readyAt; }, c.limit));
        while (!probe->waited && frames < 20) Step();
        EXPECT_EQ(frames, c.returnsAfter);
        EXPECT_EQ(probe->stopped(), c.fails);
        EXPECT_EQ(probe->failure(), c.fails ? "never ready" : "");
    }
}

TEST_F(AutoplayerTest, ATapPressesAndReleasesWithThePlayersPointerAFrameApart) {
    std::vector<std::string> seen;
    probe->StartCoroutine(probe->Tap(eng::Vec2{30, 40}));
    for (int i = 0; i < 4; ++i) {
        Step();
        for (const eng::PointerEvent& e : eng::Input::pointerEvents())
            seen.push_back(std::to_string(frames) + (e.type == eng::PointerEventType::Down ? " down " : " up ") +
                           std::to_string(e.pointerId) + " at " + std::to_string(int(e.position.x)) + "," +
                           std::to_string(int(e.position.y)));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1 down 5 at 30,40", "2 up 5 at 30,40"}));
}

}  // namespace
