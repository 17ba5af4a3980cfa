#include <gtest/gtest.h>

#include "UiTestUtil.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"

using namespace eng;

namespace {

constexpr int kColumns = 6, kRows = 52;  // 312 cells of 100 x 100
constexpr float kDt = 1.0f / 64;

// A 600 x 800 view at (100, 200) of an 800 x 1200 canvas drawn one pixel a unit, over a
// content column of 52 rows.
class ScrollView : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Graphics::SetScreenSize(800, 1200);
        canvas = uitest::MakeCanvas({800, 1200}, 0);
        RectTransform* view = uitest::MakeRect(canvas, {0, 0}, {0, 0}, {100, 200}, {600, 800}, {0, 0}, "View");
        view->gameObject()->AddComponent<Image>()->SetColor({0.2f, 0.2f, 0.2f, 1});
        view->gameObject()->AddComponent<RectMask>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        content =
            uitest::MakeRect(view->gameObject(), {0, 1}, {1, 1}, {0, 0}, {0, 100.0f * kRows}, {0.5f, 1}, "Content");
        scroll->content = content;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                RectTransform* cell = uitest::MakeRect(content->gameObject(), {0, 1}, {0, 1}, {100.0f * c, -100.0f * r},
                                                       {100, 100}, {0, 1}, "Cell");
                cell->gameObject()->AddComponent<Image>()->SetColor({1, 0, 0, 1});
                auto* b = cell->gameObject()->AddComponent<Button>();
                b->onClick.AddListener([this, r, c] { clicks.push_back(r * kColumns + c); });
                buttons.push_back(b);
            }
        Step();
    }
    void TearDown() override { Engine::Get().Reset(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Get().Step(kDt);
    }
    static PointerEvent Ev(PointerEventType t, Vec2 p) { return {t, -1, p, Vec2(0)}; }
    // Screen centre of a cell with the content where it is now.
    Vec2 CellCentre(int row, int col) const {
        return {150.0f + 100 * col, 950.0f - 100 * row + content->anchoredPosition.y};
    }
    // Press, move in `steps` frames by `move`, release.
    void Stroke(Vec2 from, Vec2 move, int steps) {
        auto& es = EventSystem::Get();
        es.Process(Ev(PointerEventType::Down, from));
        for (int i = 1; i <= steps; ++i) {
            es.Process(Ev(PointerEventType::Drag, from + move * (float(i) / steps)));
            Step();
        }
        es.Process(Ev(PointerEventType::Up, from + move));
    }
    float Y() const { return content->anchoredPosition.y; }

    GameObject* canvas = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<Button*> buttons;
    std::vector<int> clicks;
};

}  // namespace

TEST_F(ScrollView, ATapClicksItsCellADragFromItScrollsAndClicksNothing) {
    struct Case {
        const char* name;
        Vec2 move;
        bool clicks;
        float scrolled;  // content movement once settled (no inertia for slow moves)
    };
    const Case cases[] = {
        {"still tap", {0, 0}, true, 0},
        {"wobble under the threshold", {3, 6}, true, 0},
        {"drag up from the cell", {0, 240}, false, 240},
        {"drag sideways on a vertical list", {200, 15}, false, 15},  // only its own axis moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->inertia = false;
        scroll->SetNormalizedPosition({0, 1});
        clicks.clear();
        const float before = Y();
        Stroke(CellCentre(2, 3), c.move, 8);
        Step(30);
        EXPECT_EQ(clicks, c.clicks ? std::vector<int>{2 * kColumns + 3} : std::vector<int>{});
        EXPECT_NEAR(Y() - before, c.scrolled, 0.5f);
        EXPECT_FALSE(buttons[2 * kColumns + 3]->isPressed());  // no button stays held
    }
}

TEST_F(ScrollView, AFlickGlidesOnAndSlowsToAStop) {
    scroll->SetNormalizedPosition({0, 1});
    Stroke(CellCentre(1, 1), {0, 400}, 4);  // 400 units in 4 frames: a fast flick
    const float atRelease = Y();
    float last = atRelease, lastSpeed = 1e9f;
    for (int i = 0; i < 40; ++i) {
        Step();
        const float speed = Y() - last;
        EXPECT_GE(speed, 0) << i;
        EXPECT_LE(speed, lastSpeed + 1e-3f) << i;  // never speeds up
        last = Y();
        lastSpeed = speed;
    }
    EXPECT_GT(Y(), atRelease + 300);  // it went on well past the finger
    Step(64 * 20);
    EXPECT_EQ(scroll->velocity(), Vec2(0));  // and stopped
    const float rest = Y();
    Step(10);
    EXPECT_FLOAT_EQ(Y(), rest);
}

TEST_F(ScrollView, PulledPastAnEndItGivesLessThenSpringsBack) {
    scroll->inertia = false;
    scroll->SetNormalizedPosition({0, 1});  // the top row shows; pulling down goes past the top
    auto& es = EventSystem::Get();
    const Vec2 from = CellCentre(3, 2);
    es.Process(Ev(PointerEventType::Down, from));
    es.Process(Ev(PointerEventType::Drag, from + Vec2(0, -300)));
    Step();
    EXPECT_LT(Y(), -40);                  // it follows...
    EXPECT_GT(Y(), -300);                 // ...but less than the finger
    EXPECT_GT(scroll->Overshoot().y, 0);  // the way back up
    es.Process(Ev(PointerEventType::Up, from + Vec2(0, -300)));
    Step(64);
    EXPECT_NEAR(Y(), 0, 0.5f);
    EXPECT_NEAR(scroll->normalizedPosition().y, 1, 1e-3f);

    scroll->movementType = ScrollRect::MovementType::Clamped;
    scroll->SetNormalizedPosition({0, 0});  // the last row shows; pulling up goes past the end
    const float bottom = Y();
    EXPECT_NEAR(bottom, 100.0f * kRows - 800, 0.5f);
    Stroke(CellCentre(45, 2), {0, 300}, 6);
    EXPECT_NEAR(Y(), bottom, 0.5f);
}

TEST_F(ScrollView, TheWheelScrollsByNotchesWithinTheEnds) {
    scroll->SetNormalizedPosition({0, 1});
    auto& es = EventSystem::Get();
    es.Scroll({400, 600}, {0, -2});  // towards the player: down the list
    EXPECT_NEAR(Y(), 240, 0.5f);
    es.Scroll({400, 600}, {0, 5});
    EXPECT_NEAR(Y(), 0, 0.5f);
    es.Scroll({750, 100}, {0, -2});  // outside the view: nothing there to scroll
    EXPECT_NEAR(Y(), 0, 0.5f);
}

TEST_F(ScrollView, OnlyVisibleCellsDrawAndTakeThePointer) {
    RenderTexture target(800, 1200);
    target.Create();
    scroll->SetNormalizedPosition({0, 1});
    content->anchoredPosition.y = 150;  // rows 1..9 show, 1 and 9 in part
    canvas->GetComponent<Canvas>()->Render(target);
    // The view's own image and 9 rows of 6 cells, not 312.
    EXPECT_EQ(canvas->GetComponent<Canvas>()->lastDrawCount(), 1 + 9 * kColumns);
    // A cell straddling the view's top edge is cut there: red below it, nothing above.
    EXPECT_GT(target.GetPixel(150, 990).r, 0.9f);
    EXPECT_EQ(target.GetPixel(150, 1010).a, 0);
    EXPECT_EQ(target.GetPixel(150, 190).a, 0);

    // Row 0 lies above the view now, under (150, 1050): out of sight, out of reach.
    clicks.clear();
    auto& es = EventSystem::Get();
    es.Process(Ev(PointerEventType::Down, {150, 1050}));
    es.Process(Ev(PointerEventType::Up, {150, 1050}));
    EXPECT_TRUE(clicks.empty());
    es.Process(Ev(PointerEventType::Down, {150, 990}));
    es.Process(Ev(PointerEventType::Up, {150, 990}));
    EXPECT_EQ(clicks, std::vector<int>{kColumns});  // row 1, column 0
}

TEST_F(ScrollView, TheWheelOfTheInputReachesTheViewUnderTheMouse) {
    EventSystem::Get().Install();
    scroll->SetNormalizedPosition({0, 1});
    Input::QueueMouseMove({400, 600});
    Input::QueueScroll({0, -1});
    Step();
    EXPECT_NEAR(Y(), 120, 0.5f);
    EXPECT_EQ(Input::scrollDelta(), Vec2(0, -1));
    Step();  // a notch counts in its own frame only
    EXPECT_EQ(Input::scrollDelta(), Vec2(0));
    EXPECT_NEAR(Y(), 120, 0.5f);
}

TEST_F(ScrollView, ScrollToShowCentresAnItemWithinTheEnds) {
    RectTransform* cell = buttons[20 * kColumns]->gameObject()->GetComponent<RectTransform>();
    scroll->ScrollToShow(*cell);
    EXPECT_NEAR(CellCentre(20, 0).y, 600, 0.5f);  // the view's middle
    scroll->ScrollToShow(*buttons[1]->gameObject()->GetComponent<RectTransform>());
    EXPECT_NEAR(Y(), 0, 0.5f);  // the first row cannot come lower than the top end allows
    scroll->ScrollToShow(*buttons.back()->gameObject()->GetComponent<RectTransform>());
    EXPECT_NEAR(scroll->normalizedPosition().y, 0, 1e-3f);
}
