/*
 * Checks how the onClick list of a button in a JSON template turns into calls on other objects,
 * and what happens when that list is malformed. A template is instantiated, a press goes in
 * through the event system or straight through Click, and the target's recorder keeps the order of
 * the calls it received. The fixture sets up the UI and the screen size first, so that screen
 * points and canvas units match one to one.
 */
#include "SceneUtilityFixture.h"
#include "engine/core/Log.h"
#include "engine/gfx/Graphics.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Ui.h"
#include "screens/ButtonClickEvent.h"

using namespace eng;
using namespace scr;

namespace {

class ButtonClickEventTest : public SceneUtilityTest {
protected:
    void SetUp() override {
        SceneUtilityTest::SetUp();
        ui::Init();
        Graphics::SetScreenSize(1080, 1920);
    }
    // Feeds a press and its release at one point, with no frame between them, so the click has run
    // by the time this returns.
    void Tap(Vec2 p) {
        auto& es = EventSystem::Get();
        es.Process({PointerEventType::Down, -1, p, Vec2(0)});
        es.Process({PointerEventType::Up, -1, p, Vec2(0)});
    }
};

// A 200 x 200 button at the corner of a 1080 x 1920 canvas.
constexpr const char* kPanel = R"({"name": "Canvas",
  "components": [{"type": "RectTransform"}, {"type": "Canvas"},
                 {"type": "CanvasScaler", "referenceResolution": [1080, 1920]}],
  "children": [
    {"name": "Ok", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "sizeDelta": [200, 200]},
        {"type": "Image"},
        {"type": "Button", "onClick": [
            {"target": "Canvas/Rec", "operation": "EventRecorder.Say", "argumentType": "string", "stringArgument": "ok"},
            {"target": "Canvas/Ok", "operation": "Button.SetInteractable", "argumentType": "bool", "boolArgument": false},
            {"target": "Canvas/Rec", "operation": "Count", "argumentType": "int", "intArgument": 2}]}]},
    {"name": "Rec", "components": [{"type": "EventRecorder"}]}]})";

}  // namespace

TEST_F(ButtonClickEventTest, TemplateBoundCallsRunOnClickAfterCodeListeners) {
    GameObject* canvas = Instantiate(kPanel);
    ASSERT_NE(canvas, nullptr);
    auto* rec = canvas->transform().Find("Rec")->gameObject()->GetComponent<EventRecorder>();
    auto* ok = canvas->transform().Find("Ok")->gameObject()->GetComponent<Button>();
    ok->onClick.AddListener([rec] { rec->got.push_back("code"); });
    Engine::Get().Step(kDt);

    // The button spans 0 to 200 on both axes from the corner, so (100, 100) is its middle. The
    // code listener was added after the template bound its calls, yet its entry is expected first.
    Tap({100, 100});
    EXPECT_EQ(rec->got, (std::vector<std::string>{"code", "ok", "count 2"}));
    EXPECT_FALSE(ok->interactable());

    Tap({100, 100});  // switched off by its own binding: nothing more
    // Calling Click directly skips the pointer route, so this shows that the interactable flag
    // stops the click itself and not just the hit test.
    ok->Click();
    EXPECT_EQ(rec->got.size(), 3u);
}

TEST_F(ButtonClickEventTest, CodeCanBindTheSameListAndAPressWithoutReleaseDoesNothing) {
    auto* go = GameObject::Create("B");
    auto* b = go->AddComponent<Button>();
    auto* rec = GameObject::Create("R")->AddComponent<EventRecorder>();
    eng::SceneEvent* ev = ClickEventOf(*b);
    ASSERT_NE(ev, nullptr);
    ev->AddCall(rec->gameObject(), "Hit");
    // A press alone must leave the recorder empty; the bound call runs with the click.
    b->OnPointerDown({});
    EXPECT_TRUE(rec->got.empty());
    b->Click();
    EXPECT_EQ(rec->got, std::vector<std::string>{"hit"});
}

TEST_F(ButtonClickEventTest, BadBindingsAreOneTemplateErrorAndCreateNothing) {
    struct Case {
        const char* onClick;
        const char* expect;
    };
    const Case cases[] = {
        {R"([{"target": "Canvas/Nowhere", "operation": "Hit"}])", "no object at path \"Canvas/Nowhere\""},
        {R"([{"target": "Canvas/Rec"}])", "a call needs an operation"},
        {R"([{"target": "Canvas/Rec", "operation": "Hit", "argumentType": "double"}])", "argumentType"},
        {R"({"target": "Canvas/Rec"})", "onClick"},
    };
    // Everything around the binding is valid, including the Rec target, so the binding alone can
    // cause the failure. The last case passes an object where an array is needed.
    for (const Case& c : cases) {
        const std::string doc = std::string(R"({"name": "Canvas", "children": [
            {"name": "B", "components": [{"type": "Button", "onClick": )") +
                                c.onClick + R"(}]}, {"name": "Rec", "components": [{"type": "EventRecorder"}]}]})";
        // A new capture for each case starts the error count at zero; one shared capture would add
        // up the earlier errors.
        LogCapture cap;
        EXPECT_EQ(Instantiate(doc), nullptr) << c.onClick;
        EXPECT_EQ(cap.Count(LogLevel::Error), 1) << c.onClick;
        EXPECT_TRUE(cap.Contains(c.expect)) << c.onClick;
    }
}
