/*
 * Sends pointer and key events at small canvases and checks which object reacts. Most tests call
 * EventSystem::Process directly, which takes effect at once, while others queue events in Input
 * and need an engine step to deliver them. The press picks a target, UI first and world receivers
 * second, and the drag and release that follow go to that same target. Positions are in screen
 * pixels but layouts are in canvas units, two to a pixel.
 */
#include <gtest/gtest.h>

#include "UiTestUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

using namespace eng;

namespace {

// Logs each pointer call with its position cut to whole numbers, so one comparison checks order,
// kind and place together.
struct WorldProbe : Component, IPointerDownHandler, IDragHandler, IPointerUpHandler {
    std::vector<std::string> log;
    void OnPointerDown(const PointerEventData& e) override { log.push_back("down " + Pos(e.position)); }
    void OnDrag(const PointerEventData& e) override { log.push_back("drag " + Pos(e.position)); }
    void OnPointerUp(const PointerEventData& e) override { log.push_back("up " + Pos(e.position)); }
    static std::string Pos(Vec2 p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
};

// Sits beside a Button on the same object to show that the button does not keep pointer events
// from other handlers.
struct PressProbe : Component, IPointerDownHandler, IPointerUpHandler {
    int downs = 0, ups = 0;
    void OnPointerDown(const PointerEventData&) override { ++downs; }
    void OnPointerUp(const PointerEventData&) override { ++ups; }
};

// The id -1 is the same one that IsPointerOverUi and the queued Input calls use below, so they all
// speak of one pointer.
PointerEvent Ev(PointerEventType t, Vec2 p) { return {t, -1, p, Vec2(0)}; }

class Events : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Graphics::SetScreenSize(540, 960);  // half the reference: 2 canvas units a pixel
        canvas = uitest::MakeCanvas({1080, 1920}, 0.5f);
    }
    void TearDown() override { Engine::Get().Reset(); }
    // Places the button by its corner at pos, measured in canvas units from the parent's (0, 0)
    // corner. The Image gives the raycast something to hit. The counter is held by pointer and
    // must outlive any click.
    Button* MakeButton(GameObject* parent, Vec2 pos, Vec2 size, int* clicks, const char* name = "Button") {
        auto* rt = uitest::MakeRect(parent, {0, 0}, {0, 0}, pos, size, {0, 0}, name);
        rt->gameObject()->AddComponent<Image>();
        auto* b = rt->gameObject()->AddComponent<Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    // Press and release at the same point, processed at once without an engine step.
    void Tap(Vec2 p) {
        auto& es = EventSystem::Get();
        es.Process(Ev(PointerEventType::Down, p));
        es.Process(Ev(PointerEventType::Up, p));
    }
    GameObject* canvas = nullptr;
};

}  // namespace

TEST_F(Events, TopmostTargetTakesThePressAndGroupsDecide) {
    int under = 0, over = 0;
    MakeButton(canvas, {100, 100}, {400, 400}, &under, "Under");
    // Later sibling overlapping the first one: drawn on top, hit first.
    auto* top = MakeButton(canvas, {300, 300}, {400, 400}, &over, "Over");
    Tap({75, 75});    // screen pixels: canvas (150, 150), only Under
    Tap({200, 200});  // canvas (400, 400): both, Over on top
    EXPECT_EQ(under, 1);
    EXPECT_EQ(over, 1);

    auto* group = top->gameObject()->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;  // passes the pointer through to Under
    Tap({200, 200});
    EXPECT_EQ(under, 2);
    EXPECT_EQ(over, 1);

    group->blocksRaycasts = true;
    group->interactable = false;  // still catches it, but does not click
    Tap({200, 200});
    EXPECT_EQ(under, 2);
    EXPECT_EQ(over, 1);
    // A group that is not interactable still wins the raycast, which is why Under received no
    // click.
    EXPECT_EQ(EventSystem::Get().RaycastTop({200, 200}), top->gameObject());

    // raycastTarget off and an inactive object are both transparent.
    group->interactable = true;
    top->gameObject()->GetComponent<Image>()->raycastTarget = false;
    Tap({200, 200});
    // Switched back on before the object is deactivated, so the second tap tests inactivity alone.
    // Each of the two taps reaches Under, taking its count from 2 to 4.
    top->gameObject()->GetComponent<Image>()->raycastTarget = true;
    top->gameObject()->SetActive(false);
    Tap({200, 200});
    EXPECT_EQ(under, 4);
    EXPECT_EQ(over, 1);
}

TEST_F(Events, HigherSortingOrderCanvasIsHitFirst) {
    int low = 0, high = 0;
    auto* other = uitest::MakeCanvas({1080, 1920}, 0.5f);
    other->GetComponent<Canvas>()->sortingOrder = 5;
    MakeButton(other, {0, 0}, {400, 400}, &high);
    MakeButton(canvas, {0, 0}, {400, 400}, &low);  // created later but lower order
    // Both buttons span 200 pixels from the corner, so this point lies inside each of them and
    // only the sorting order decides.
    Tap({50, 50});
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
}

TEST_F(Events, ClickNeedsReleaseOnTheSameButtonAndUpFollowsThePress) {
    int a = 0, b = 0;
    Button* ba = MakeButton(canvas, {0, 0}, {200, 200}, &a, "A");
    MakeButton(canvas, {400, 0}, {200, 200}, &b, "B");
    auto* probe = ba->gameObject()->AddComponent<PressProbe>();
    int presses = 0, releases = 0;
    ba->onPress.AddListener([&] { ++presses; });
    ba->onRelease.AddListener([&] { ++releases; });
    auto& es = EventSystem::Get();
    es.Process(Ev(PointerEventType::Down, {50, 50}));
    EXPECT_TRUE(ba->isPressed());
    // A covers pixels 0 to 100 and B covers 200 to 300, so the pointer ends up over B. The release
    // still goes to A, which was pressed, but neither button gets a click.
    es.Process(Ev(PointerEventType::Drag, {250, 50}));
    es.Process(Ev(PointerEventType::Up, {250, 50}));  // released over B
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(probe->downs, 1);  // every handler on the pressed object hears it
    EXPECT_EQ(probe->ups, 1);
    // A button that is not interactable ignores the press itself, so onPress stays at one as well.
    ba->SetInteractable(false);
    Tap({50, 50});
    EXPECT_EQ(a, 0);
    EXPECT_EQ(presses, 1);
}

TEST_F(Events, WorldReceiversGetWhatTheUiDoesNotTake) {
    int clicks = 0;
    MakeButton(canvas, {0, 0}, {200, 200}, &clicks);
    auto* world = GameObject::Create("World")->AddComponent<WorldProbe>();
    auto& es = EventSystem::Get();
    es.AddWorldReceiver(world);
    es.AddWorldReceiver(world);                        // once only
    // The button spans 100 pixels. A gesture that begins on it stays with the UI, even when the
    // drag and the release happen outside.
    es.Process(Ev(PointerEventType::Down, {50, 50}));  // on the button
    es.Process(Ev(PointerEventType::Drag, {300, 300}));
    es.Process(Ev(PointerEventType::Up, {300, 300}));
    EXPECT_TRUE(world->log.empty());
    es.Process(Ev(PointerEventType::Down, {300, 300}));
    EXPECT_FALSE(es.IsPointerOverUi(-1));
    es.Process(Ev(PointerEventType::Drag, {60, 60}));  // over the button: still the world's
    es.Process(Ev(PointerEventType::Up, {60, 60}));
    EXPECT_EQ(world->log, (std::vector<std::string>{"down 300,300", "drag 60,60", "up 60,60"}));
    EXPECT_EQ(clicks, 0);

    // Through eng::Input, the way the game feeds it.
    world->log.clear();
    // Needed only from here on: it connects the event system to Input, whereas the calls above
    // went straight to Process. Each queued event is delivered by the next step.
    es.Install();
    Input::QueuePointerDown(-1, {400, 400});
    Engine::Get().Step(1.0f / 60);
    Input::QueuePointerUp(-1, {400, 400});
    Engine::Get().Step(1.0f / 60);
    EXPECT_EQ(world->log, (std::vector<std::string>{"down 400,400", "up 400,400"}));
    es.RemoveWorldReceiver(world);
    // After removal nothing is logged, so the two earlier entries remain the only ones.
    Tap({400, 400});
    EXPECT_EQ(world->log.size(), 2u);
}

TEST_F(Events, InputFieldFocusTypingAndEndEdit) {
    auto* rt = uitest::MakeRect(canvas, {0, 0}, {0, 0}, {0, 0}, {400, 100}, {0, 0});
    rt->gameObject()->AddComponent<Image>();
    auto* field = rt->gameObject()->AddComponent<InputField>();
    auto* label =
        uitest::MakeRect(rt->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject()->AddComponent<Text>();
    // The label covers the whole field, so it is made transparent to the pointer and the tap lands
    // on the field's own Image.
    label->raycastTarget = false;
    field->textComponent = label;
    field->characterLimit = 3;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
    EXPECT_FALSE(InputField::SendText("1"));  // nothing focused
    Tap({20, 20});
    EXPECT_TRUE(field->isFocused());
    InputField::SendText("12");
    // The limit cuts inside a piece of text instead of refusing all of it: 12 plus 34 keeps the 3
    // and drops the 4.
    InputField::SendText("34");
    EXPECT_EQ(field->text(), "123");
    InputField::SendKey(InputField::Key::Backspace);
    // Submit reports the edited text through onEndEdit, and the field has to be tapped again
    // before the press elsewhere can end a second edit.
    InputField::SendKey(InputField::Key::Submit);
    EXPECT_EQ(ended, std::vector<std::string>{"12"});
    Tap({20, 20});
    // The field covers 200 by 50 pixels, so this point is well outside it.
    Tap({500, 500});  // a press elsewhere ends the edit too
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(Events, KeyboardReachesTheFocusedFieldThroughInput) {
    Input::Install();
    EventSystem::Get().Install();
    auto* rt = uitest::MakeRect(canvas, {0, 0}, {0, 0}, {0, 0}, {400, 100}, {0, 0});
    rt->gameObject()->AddComponent<Image>();
    auto* field = rt->gameObject()->AddComponent<InputField>();
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
    Tap({20, 20});
    Input::QueueText("né");
    Input::QueueText("x");
    // Text and keys queued for one frame must keep their order: Backspace removes the x. Handled
    // before the text it would leave the x in place, and the result would be wrong.
    Input::QueueKeyDown(KeyCode::Backspace);
    Engine::Get().Step(0.016f);
    EXPECT_EQ(field->text(), "né");
    Input::QueueKeyDown(KeyCode::Return);
    Engine::Get().Step(0.016f);
    EXPECT_EQ(ended, std::vector<std::string>{"né"});
}
