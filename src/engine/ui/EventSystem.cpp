/*
 * Turns raw pointer, wheel and key input into calls on handler interfaces that components
 * implement. Process routes an event to Down, Drag or Up, which share one Press record per pointer
 * id: Down creates it, Drag moves it along and Up removes it. The record remembers which objects
 * took the press, so later events go there wherever the pointer is by then. Handlers may change
 * the press list while they run, so the code works on copies or looks the record up again after
 * calling them.
 */
#include "engine/ui/EventSystem.h"

#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiWalk.h"

namespace eng {

namespace {

// Collects the handlers before the caller invokes one, so a handler that adds or removes
// components does not disturb the walk. Null or inactive objects give an empty list, which lets
// callers pass a missing target without checking.
template <class I>
std::vector<I*> HandlersOn(GameObject* go) {
    std::vector<I*> out;
    if (!go || !go->activeInHierarchy()) return out;
    for (const auto& c : go->components())
        if (!c->IsDestroyScheduled() && c->enabled())
            if (I* h = dynamic_cast<I*>(c.get())) out.push_back(h);
    return out;
}

// The object itself or its nearest ancestor that has a handler of kind I.
template <class I>
GameObject* FindHandler(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (!HandlersOn<I>(t->gameObject()).empty()) return t->gameObject();
    return nullptr;
}

}  // namespace

EventSystem& EventSystem::Get() {
    static EventSystem es;
    return es;
}

void EventSystem::Install() {
    // hookId_ starts at -1 and holds the hook's id afterwards, so a second call adds nothing.
    if (hookId_ >= 0) return;
    Input::Install();
    hookId_ = Engine::Get().AddHook(FramePhase::Input, [this] {
        // Pointer events go first: a press that drops the selection has called OnDeselect before
        // this frame's text is sent.
        Process(Input::pointerEvents());
        if (Input::scrollDelta() != Vec2(0)) Scroll(Input::mousePosition(), Input::scrollDelta());
        // Typing goes to the focused text field, if any.
        if (!Input::inputString().empty()) InputField::SendText(Input::inputString());
        if (Input::GetKeyDown(KeyCode::Backspace)) InputField::SendKey(InputField::Key::Backspace);
        if (Input::GetKeyDown(KeyCode::Return)) InputField::SendKey(InputField::Key::Submit);
    });
    Engine::Get().AddResetHook([this] { Reset(); });
}

// Forgets the state without telling handlers: no OnPointerUp, OnEndDrag or OnDeselect is sent. The
// hooks and dragThreshold stay.
void EventSystem::Reset() {
    presses_.clear();
    world_.clear();
    selected_.reset();
}

std::vector<RaycastHit> EventSystem::RaycastAll(Vec2 screen) const {
    std::vector<RaycastHit> all;
    std::vector<Canvas*> canvases = Canvas::RootCanvases();
    // Both the canvas list and each canvas' hits are read backwards, because what is drawn later
    // lies on top; the first entry of the result is then the topmost hit.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        // Canvas units are pixels divided by the scale: at scale 2, pixel (200, 100) is canvas
        // point (100, 50).
        const Vec2 p = screen / canvas->scaleFactor();
        std::vector<RaycastHit> hits;
        WalkCanvas(*canvas,
                   [&](GameObject* go, const UiPlacement& place, const GroupState& groups, const UiClip& clip) {
                       if (!groups.blocksRaycasts || !clip.Contains(p)) return;
                       for (Graphic* g : go->GetComponents<Graphic>()) {
                           if (!g->enabled() || !g->raycastTarget) continue;
                           // The inverse placement brings the point into the element's own space,
                           // so HitTest can compare it with an untransformed rectangle.
                           const Vec2 local = Vec2(MultiplyPoint(glm::inverse(place.toCanvas), Vec3(p, 0)));
                           if (g->HitTest(local, place.rect)) {
                               hits.push_back({g, go, local});
                               // One hit per object is enough, even when several of its graphics
                               // lie under the point.
                               break;
                           }
                       }
                   });
        all.insert(all.end(), hits.rbegin(), hits.rend());
    }
    return all;
}

void EventSystem::Scroll(Vec2 position, Vec2 notches) {
    GameObject* target = FindHandler<IScrollHandler>(RaycastTop(position));
    if (!target) return;
    PointerEventData data;
    data.position = position;
    data.scrollDelta = notches;
    data.pointerCurrentRaycast = target;
    for (IScrollHandler* h : HandlersOn<IScrollHandler>(target)) h->OnScroll(data);
}

GameObject* EventSystem::RaycastTop(Vec2 screen) const {
    std::vector<RaycastHit> hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front().gameObject;
}

void EventSystem::AddWorldReceiver(Component* receiver) {
    if (!receiver) return;
    // A receiver is listed once, however often it is added, so it hears each event once.
    for (const Ref<Component>& r : world_)
        if (r.get() == receiver) return;
    world_.push_back(receiver);
}

void EventSystem::RemoveWorldReceiver(Component* receiver) {
    std::erase_if(world_, [&](const Ref<Component>& r) { return !r || r.get() == receiver; });
}

// Answers only for a pointer that is down: without a press in flight the result is false, even if
// the pointer hovers over a graphic.
bool EventSystem::IsPointerOverUi(int pointerId) const {
    for (const Press& p : presses_)
        if (p.pointerId == pointerId) return p.ui;
    return false;
}

void EventSystem::SetSelected(GameObject* go) {
    GameObject* old = selected_.get();
    if (old == go) return;
    // The new selection is stored before the old object is told, so OnDeselect already sees it
    // through currentSelected.
    selected_ = go;
    for (IDeselectHandler* h : HandlersOn<IDeselectHandler>(old)) h->OnDeselect();
}

EventSystem::Press* EventSystem::Find(int pointerId) {
    for (Press& p : presses_)
        if (p.pointerId == pointerId) return &p;
    return nullptr;
}

void EventSystem::Process(const std::vector<PointerEvent>& events) {
    // A handler may queue more input; walk a copy.
    const std::vector<PointerEvent> copy = events;
    for (const PointerEvent& e : copy) Process(e);
}

void EventSystem::Process(const PointerEvent& e) {
    switch (e.type) {
        case PointerEventType::Down: Down(e); break;
        case PointerEventType::Drag: Drag(e); break;
        case PointerEventType::Up: Up(e); break;
    }
}

void EventSystem::Down(const PointerEvent& e) {
    // A second Down for a pointer still held first releases the old press at the new position.
    // This keeps one record per pointer id, which Find relies on.
    if (Find(e.pointerId)) Up({PointerEventType::Up, e.pointerId, e.position, Vec2(0)});
    Press press;
    press.pointerId = e.pointerId;
    press.pressPosition = press.last = e.position;
    PointerEventData data;
    data.pointerId = e.pointerId;
    data.position = data.pressPosition = e.position;
    GameObject* hit = RaycastTop(e.position);
    data.pointerCurrentRaycast = hit;
    if (hit) {
        press.ui = true;
        GameObject* down = FindHandler<IPointerDownHandler>(hit);
        press.click = FindHandler<IPointerClickHandler>(hit);
        press.drag = FindHandler<IDragHandler>(hit);
        // An object that only handles clicks still counts as the pressed one when nothing at or
        // above the hit takes OnPointerDown.
        press.press = down ? down : press.click.get();
        data.pointerPress = press.press.get();
        // A press on anything but the selected object takes the selection away; setting a new one
        // is left to the handlers.
        if (selected_ && selected_.get() != press.press.get()) SetSelected(nullptr);
        // Recorded before the handlers run, so they find the press in place when they ask
        // IsPointerOverUi or end it themselves.
        presses_.push_back(press);
        for (IPointerDownHandler* h : HandlersOn<IPointerDownHandler>(down)) h->OnPointerDown(data);
        return;
    }
    if (selected_) SetSelected(nullptr);
    std::erase_if(world_, [](const Ref<Component>& r) { return !r; });
    // The press keeps its own list of receivers: one added later hears nothing of this press, and
    // one disabled meanwhile is skipped by the isActiveAndEnabled check.
    press.world = world_;
    presses_.push_back(press);
    for (const Ref<Component>& r : press.world)
        if (r && r->isActiveAndEnabled())
            if (auto* h = dynamic_cast<IPointerDownHandler*>(r.get())) h->OnPointerDown(data);
}

void EventSystem::Drag(const PointerEvent& e) {
    Press* p = Find(e.pointerId);
    if (!p) return;
    if (p->ui && !p->dragging) {
        // Below the threshold a press stays a press (a tap may wobble); without a drag
        // handler it never becomes a drag.
        if (!p->drag || glm::length(e.position - p->pressPosition) < dragThreshold) return;
    }
    PointerEventData data;
    data.pointerId = e.pointerId;
    data.position = e.position;
    data.delta = e.position - p->last;
    p->last = e.position;
    data.pressPosition = p->pressPosition;
    if (p->ui && !p->dragging) {
        BeginDrag(*p, data);
        p = Find(e.pointerId);  // the handlers may have ended this press
        if (!p) return;
    }
    data.pointerPress = p->press.get();
    const Press snapshot = *p;  // handlers may start or end presses
    if (snapshot.ui) {
        for (IDragHandler* h : HandlersOn<IDragHandler>(snapshot.drag.get())) h->OnDrag(data);
        return;
    }
    for (const Ref<Component>& r : snapshot.world)
        if (r && r->isActiveAndEnabled())
            if (auto* h = dynamic_cast<IDragHandler*>(r.get())) h->OnDrag(data);
}

// The press is over for the object that took it (unless it drags itself), and no click follows.
void EventSystem::BeginDrag(Press& p, PointerEventData& data) {
    p.dragging = true;
    p.click.reset();
    const Ref<GameObject> pressed = p.press;
    const Ref<GameObject> drag = p.drag;
    if (pressed.get() != drag.get()) p.press.reset();
    data.pointerPress = p.press.get();
    if (pressed && pressed.get() != drag.get())
        for (IPointerUpHandler* h : HandlersOn<IPointerUpHandler>(pressed.get())) h->OnPointerUp(data);
    for (IBeginDragHandler* h : HandlersOn<IBeginDragHandler>(drag.get())) h->OnBeginDrag(data);
}

void EventSystem::Up(const PointerEvent& e) {
    Press* p = Find(e.pointerId);
    if (!p) return;
    const Press press = *p;
    // Removed before handlers run, so to them the press is over and a new one with the same id can
    // begin.
    std::erase_if(presses_, [&](const Press& q) { return q.pointerId == e.pointerId; });
    PointerEventData data;
    data.pointerId = e.pointerId;
    data.position = e.position;
    data.delta = e.position - press.last;
    data.pressPosition = press.pressPosition;
    data.pointerPress = press.press.get();
    if (press.ui) {
        GameObject* now = RaycastTop(e.position);
        data.pointerCurrentRaycast = now;
        // The order is end of drag, release, click. BeginDrag has cleared the click object, so a
        // drag never reaches the last step.
        if (press.dragging)
            for (IEndDragHandler* h : HandlersOn<IEndDragHandler>(press.drag.get())) h->OnEndDrag(data);
        for (IPointerUpHandler* h : HandlersOn<IPointerUpHandler>(press.press.get())) h->OnPointerUp(data);
        GameObject* click = press.click.get();
        // The release may land on another child of the clickable object: what counts is that the
        // upward search ends at the same object as it did at the press.
        if (click && FindHandler<IPointerClickHandler>(now) == click)
            for (IPointerClickHandler* h : HandlersOn<IPointerClickHandler>(click)) h->OnPointerClick(data);
        return;
    }
    for (const Ref<Component>& r : press.world)
        if (r && r->isActiveAndEnabled())
            if (auto* h = dynamic_cast<IPointerUpHandler*>(r.get())) h->OnPointerUp(data);
}

}  // namespace eng
