/*
 * Pushes SDL events or queues engine input, steps the engine and reads what Input reports for that
 * frame. A step makes Input call its source, which polls the pump; the pump uses the game area to
 * turn window positions into game pixels counted from the bottom left. Pointer events, touches,
 * keys and pause notices come out the other end. Engine, Application and Input state is global, so
 * the fixture sets it up and undoes it around each test.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Input.h"
#include "engine/system/Application.h"

namespace {

using eng::Input;
using eng::PointerEventType;
using eng::TouchPhase;
using eng::Vec2;

class PauseProbe : public eng::Component {
public:
    // Keeps each notice in order, so a repeated one shows up as an extra entry.
    std::vector<bool> pauses;
    int quits = 0;
    void OnApplicationPause(bool p) override { pauses.push_back(p); }
    void OnApplicationQuit() override { ++quits; }
};

// Answers the back key itself, as a dialog would.
class BackTaker : public eng::Component {
public:
    int taken = 0;
    // Adds 1 only when this call gets the press, so the sum counts presses and not frames.
    void Update() override { taken += Input::TakeKeyDown(eng::KeyCode::Back); }
};

class InputTest : public ::testing::Test {
protected:
    eng::EventPump pump;
    void SetUp() override {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Drops what is already queued, so that the first poll sees only the test's own events.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        eng::Engine::Get().Reset();
        eng::Application::ResetState();
        Input::Install();
        Input::SetSource([this] { pump.Poll(); });
        // A HiDPI window: 540 x 960 points, twice as many pixels.
        pump.SetArea(eng::GameArea::Fit(540, 960, 1080, 1920));
    }
    void TearDown() override {
        // The source captured this fixture, so it has to go before the pump it polls is destroyed.
        Input::SetSource(nullptr);
        Input::SetBackQuits(false);
        eng::Engine::Get().Reset();
        SDL_Quit();
    }
    // Positions are in window points from the top left. Motion and button events are different
    // members of the SDL_Event union, so the fields must be set in the one that matches the type.
    static void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.which = which;
        }
        SDL_PushEvent(&e);
    }
    // Finger positions are fractions of the window from its top left, not points.
    static void Finger(Uint32 type, SDL_FingerID id, float nx, float ny) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = nx;
        e.tfinger.y = ny;
        SDL_PushEvent(&e);
    }
    static void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    static void Frame() { eng::Engine::Get().Step(1.0f / 60); }
};

TEST_F(InputTest, MousePressDragReleaseBecomePointerEventsInGamePixelsFromTheBottom) {
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    Mouse(SDL_MOUSEMOTION, 30, 20);
    Frame();
    const auto& ev = Input::pointerEvents();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, PointerEventType::Down);
    EXPECT_EQ(ev[0].pointerId, -1);
    // 2x drawable: (10, 20) points → (20, 40) pixels from the top → y = 1920 - 40.
    EXPECT_EQ(ev[0].position, Vec2(20, 1880));
    EXPECT_EQ(ev[1].type, PointerEventType::Drag);
    // 30 - 10 = 20 points, which is 40 pixels at two pixels a point.
    EXPECT_EQ(ev[1].delta, Vec2(40, 0));
    EXPECT_EQ(Input::touchCount(), 1);
    // The drag in the same frame does not replace Began, so a press that moves at once is still
    // seen as a press.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::mousePosition(), Vec2(60, 1880));

    Frame();
    EXPECT_TRUE(Input::pointerEvents().empty());
    // A held finger that does not move sends no events but stays listed as a touch.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    Mouse(SDL_MOUSEMOTION, 30, 0);
    Mouse(SDL_MOUSEBUTTONUP, 30, 0);
    Frame();
    ASSERT_EQ(Input::pointerEvents().size(), 2u);
    EXPECT_EQ(Input::pointerEvents()[1].type, PointerEventType::Up);
    EXPECT_EQ(Input::pointerEvents()[1].position, Vec2(60, 1920));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // From 1880 up to 1920: the last frame of a touch still carries its movement. It stays listed
    // as Ended for this frame and is gone after the next.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(0, 40));
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    // Moving without a button only moves the mouse.
    Mouse(SDL_MOUSEMOTION, 5, 5);
    Frame();
    EXPECT_TRUE(Input::pointerEvents().empty());
    EXPECT_EQ(Input::mousePosition(), Vec2(10, 1910));
}

TEST_F(InputTest, TouchesAreTakenOnceAndPressesOnTheBarsAreIgnored) {
    // A window too wide for the picture: bars left and right.
    pump.SetArea(eng::GameArea::Fit(1000, 960, 1000, 960));
    // The picture is at most 3:4, so 960 high gives 720 wide, and (1000 - 720) / 2 = 140 is left
    // on each side.
    ASSERT_EQ(pump.area().w, 720);
    ASSERT_EQ(pump.area().x, 140);
    Mouse(SDL_MOUSEBUTTONDOWN, 50, 50);                       // on the left bar
    Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f);                  // centre, a quarter down
    Mouse(SDL_MOUSEBUTTONDOWN, 500, 240, SDL_TOUCH_MOUSEID);  // SDL's mouse copy of it
    Finger(SDL_FINGERDOWN, 78, 0.6f, 0.5f);
    Finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f);
    Frame();
    const auto& ev = Input::pointerEvents();
    // Five events went in; the press on the bar and the mouse copy of the touch are dropped.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].pointerId, 0);
    // 0.5 * 1000 - 140 = 360 across; 0.25 * 960 = 240 from the top, which is 720 from the bottom.
    EXPECT_EQ(ev[0].position, Vec2(360, 720));
    EXPECT_EQ(ev[1].pointerId, 1);
    EXPECT_EQ(ev[2].type, PointerEventType::Drag);
    EXPECT_EQ(ev[2].position, Vec2(360, 480));
    EXPECT_EQ(Input::touchCount(), 2);

    Finger(SDL_FINGERUP, 77, 0.5f, 0.5f);
    // The first step reports the lift as Ended, the second removes the touch.
    Frame();
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // GetTouch takes a place in the list, not a finger: the remaining finger moves to place 0 but
    // keeps its id 1.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    // A new finger takes the free index 0 again.
    Finger(SDL_FINGERDOWN, 99, 0.5f, 0.5f);
    Frame();
    ASSERT_EQ(Input::pointerEvents().size(), 1u);
    EXPECT_EQ(Input::pointerEvents()[0].pointerId, 0);
}

// A pointer's press and release never share a frame here, so code that looks at the phase once a
// frame cannot miss a quick tap. The queued down, up, down come out in that order over three
// steps.
TEST_F(InputTest, PressAndReleaseInOneFrameAreSpreadOverTwo) {
    Input::QueuePointerDown(0, {5, 5});
    Input::QueuePointerUp(0, {5, 5});
    Input::QueuePointerDown(0, {6, 6});
    Frame();
    ASSERT_EQ(Input::pointerEvents().size(), 1u);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(Input::pointerEvents().size(), 1u);
    EXPECT_EQ(Input::pointerEvents()[0].type, PointerEventType::Up);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    ASSERT_EQ(Input::pointerEvents().size(), 1u);
    EXPECT_EQ(Input::pointerEvents()[0].type, PointerEventType::Down);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(6, 6));
}

TEST_F(InputTest, BackKeyLastsOneFrameAndWindowEventsNotifyOnce) {
    auto* probe = eng::GameObject::Create("P")->AddComponent<PauseProbe>();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    // SDL copies the event into its queue, so the same variable can be changed and pushed again.
    SDL_PushEvent(&key);
    key.key.repeat = 1;  // auto-repeat is not another press
    SDL_PushEvent(&key);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(eng::KeyCode::Back));
    // Losing focus and being minimized are two events but one change of state, so one notice.
    // Coming back below works the same way.
    EXPECT_EQ(probe->pauses, std::vector<bool>{true});
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(eng::KeyCode::Back));

    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(eng::Engine::Get().quitRequested());
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    Frame();
    EXPECT_TRUE(eng::Engine::Get().quitRequested());
}

// Until a scene answers the back key, Escape leaves the game the normal way; a scene
// that takes the press keeps the game running.
TEST_F(InputTest, UntakenBackKeyQuitsAndATakenOneDoesNot) {
    Input::SetBackQuits(true);
    auto* taker = eng::GameObject::Create("Dialog")->AddComponent<BackTaker>();
    Input::QueueKeyDown(eng::KeyCode::Back);
    // The taker's Update runs inside this step and gets the press before an untaken one would quit
    // the game.
    Frame();
    EXPECT_EQ(taker->taken, 1);
    EXPECT_FALSE(Input::TakeKeyDown(eng::KeyCode::Back));  // once per press
    EXPECT_FALSE(eng::Engine::Get().quitRequested());

    // A disabled component gets no Update, so from here on nobody takes the key.
    taker->SetEnabled(false);
    Frame();
    EXPECT_FALSE(eng::Engine::Get().quitRequested());  // no press, no quit
    Input::QueueKeyDown(eng::KeyCode::Back);
    Frame();
    EXPECT_TRUE(eng::Engine::Get().quitRequested());
    EXPECT_EQ(taker->taken, 1);
}

}  // namespace
