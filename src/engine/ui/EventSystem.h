// EventSystem: sends pointer presses, drags and releases to the UI first, then to the world.
//
// Handlers are interfaces a component implements:
//     class Eraser : public eng::Component, public eng::IPointerDownHandler,
//                    public eng::IDragHandler, public eng::IPointerUpHandler {
//         void OnEnable() override { eng::EventSystem::Get().AddWorldReceiver(this); }
//         void OnDisable() override { eng::EventSystem::Get().RemoveWorldReceiver(this); }
//         void OnPointerDown(const eng::PointerEventData& e) override { ... e.position ... }
//     };
// A press first hits the topmost UI graphic under it that is a raycast target (canvases
// by sorting order, later siblings over earlier ones), skipping everything inside a
// group with blocksRaycasts off. That object and its ancestors are searched upwards for a
// press handler, and every handler component of the first object found gets the press;
// the drag and the release go to the same object, and a click follows when the release
// lands on the same clickable object. A press that hits no UI goes to every world
// receiver instead (in order of adding), and so do its drags and its release.
// Drags on UI: a UI press whose object (or an ancestor) has a drag handler becomes a drag
// only once the pointer has moved dragThreshold pixels from where it went down; then the
// drag object hears OnBeginDrag, every later move OnDrag (the first one carrying the whole
// way from the press), and OnEndDrag at the release. From that moment the press is over
// for the object that took it: it hears OnPointerUp at once and no click follows. So a
// drag that starts on a button inside a scroll view scrolls and clicks nothing. World
// receivers get every move at once, without a threshold.
// The mouse wheel goes to the IScrollHandler at or above the UI object under the mouse.
// Objects below a RectMask are hit only inside the mask.
// Positions are screen pixels, origin at the bottom left (as eng::Input gives them).
// Feed it from eng::Input (Install adds the Input-phase hook) or directly with Process
// (tests, tools). Engine::Reset forgets presses in flight and world receivers.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"

namespace eng {

class Graphic;

struct PointerEventData {
    int pointerId = -1;
    Vec2 position{0};  // screen pixels
    Vec2 delta{0};
    Vec2 pressPosition{0};                        // where this pointer went down
    Vec2 scrollDelta{0};                          // wheel notches (OnScroll only)
    GameObject* pointerPress = nullptr;           // the UI object that took the press, if any
    GameObject* pointerCurrentRaycast = nullptr;  // topmost UI object under the pointer now
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

struct RaycastHit {
    Graphic* graphic = nullptr;
    GameObject* gameObject = nullptr;
    Vec2 localPosition{0};  // in the element's own space
};

class EventSystem {
public:
    static EventSystem& Get();

    // Adds the Input-phase hook that dispatches eng::Input's events (idempotent). Calls
    // Input::Install first so that the dispatch runs after the input of the frame exists.
    void Install();
    void Process(const PointerEvent& e);
    void Process(const std::vector<PointerEvent>& events);
    // Wheel notches at a screen position (Install feeds eng::Input's wheel).
    void Scroll(Vec2 position, Vec2 notches);

    // Screen pixels a UI press must travel before it becomes a drag.
    float dragThreshold = 10;

    // UI raycast at a screen position: hits from top to bottom.
    std::vector<RaycastHit> RaycastAll(Vec2 screen) const;
    GameObject* RaycastTop(Vec2 screen) const;

    void AddWorldReceiver(Component* receiver);
    void RemoveWorldReceiver(Component* receiver);

    // True while the pointer's press was taken by the UI.
    bool IsPointerOverUi(int pointerId) const;
    // The object focused by the last press (an input field, say); null when none.
    GameObject* currentSelected() const { return selected_.get(); }
    void SetSelected(GameObject* go);

    void Reset();

private:
    EventSystem() = default;
    struct Press {
        int pointerId = -1;
        bool ui = false;
        Ref<GameObject> press, drag, click;
        std::vector<Ref<Component>> world;
        Vec2 pressPosition{0};
        Vec2 last{0};
        bool dragging = false;  // past the threshold: a drag, no longer a press
    };
    Press* Find(int pointerId);
    void Down(const PointerEvent& e);
    void Drag(const PointerEvent& e);
    void BeginDrag(Press& p, PointerEventData& data);
    void Up(const PointerEvent& e);

    std::vector<Press> presses_;
    std::vector<Ref<Component>> world_;
    Ref<GameObject> selected_;
    int hookId_ = -1;
};

}  // namespace eng

namespace eng {
// Told when the event system's selection moves away from the object (input fields).
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
}  // namespace eng
