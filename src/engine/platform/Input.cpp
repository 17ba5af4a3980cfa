/*
 * Turns a queue of raw pointer, key, text and wheel events into one frame's input state, kept in a
 * single State that the static methods share. Producers append through Push; in the Input phase
 * the installed hook runs the source, then the feed, then BeginFrame, which drops the previous
 * frame's state and applies the queue in order. Readers see that result until the next BeginFrame.
 * An event that would hide a touch phase stays queued with whatever follows it, so order is kept
 * across frames. There is no locking, so producers and readers belong on one thread.
 */
#include "engine/platform/Input.h"

#include <algorithm>
#include <deque>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

enum class RawKind { Down, Move, Up, Cancel, Mouse, Key, Text, Scroll, Mods };

// One queued event of whichever kind; fields are reused between kinds: id holds the modifiers for
// Mods, and pos holds the wheel notches for Scroll.
struct Raw {
    RawKind kind;
    int id = 0;
    Vec2 pos{0};
    KeyCode key = KeyCode::Back;
    std::string text;
};

struct State {
    bool installed = false;
    std::function<void()> source;
    std::function<void(const RawPointerEvent&)> observer;
    std::function<void()> feed;
    // True just while the hook runs the feed, which is how Push tells the feed's own pointer
    // events from those of other producers.
    bool feeding = false;
    std::deque<Raw> queue;
    std::vector<PointerEvent> events;
    std::vector<Touch> touches;
    std::vector<Vec2> lastPos;  // parallel to touches: last event position, for deltas
    std::vector<KeyCode> keysDown;
    std::vector<KeyCode> keysTaken;
    bool backQuits = false;
    std::string text;
    Vec2 mouse{0};
    Vec2 scroll{0};
    int mods = 0;
    std::vector<int> keyMods;  // parallel to keysDown
    int pressMods = 0;
    int applied = 0;  // raw events applied by this frame's BeginFrame
};

State& S() {
    static State s;
    return s;
}

int IndexOf(int id) {
    auto& t = S().touches;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].fingerId == id) return static_cast<int>(i);
    return -1;
}

}  // namespace

void Input::Install() {
    // A second Input hook would run BeginFrame twice a frame, and the second run would wipe the
    // events of the first.
    if (S().installed) return;
    S().installed = true;
    Engine::Get().AddHook(FramePhase::Input, [] {
        // The source and the feed queue events, so both must run before BeginFrame for those
        // events to count this frame.
        if (S().source) S().source();
        if (S().feed) {
            S().feeding = true;
            S().feed();
            S().feeding = false;
        }
        BeginFrame();
    });
    Engine::Get().AddHook(FramePhase::LateFrame, [] {
        if (S().backQuits && TakeKeyDown(KeyCode::Back)) {
            Log::Info("back key: quitting");
            Engine::Get().RequestQuit();
        }
    });
    Engine::Get().AddResetHook([] { Clear(); });
}

void Input::SetSource(std::function<void()> source) { S().source = std::move(source); }
void Input::SetPointerObserver(std::function<void(const RawPointerEvent&)> observer) {
    S().observer = std::move(observer);
}
void Input::SetPointerFeed(std::function<void()> feed) { S().feed = std::move(feed); }

const std::vector<PointerEvent>& Input::pointerEvents() { return S().events; }
int Input::touchCount() { return static_cast<int>(S().touches.size()); }
// The default Touch returned for an index out of range has phase Began, so check touchCount before
// reading the phase.
Touch Input::GetTouch(int i) {
    if (i < 0 || i >= touchCount()) return {};
    return S().touches[static_cast<size_t>(i)];
}
bool Input::GetKeyDown(KeyCode key) {
    for (KeyCode k : S().keysDown)
        if (k == key) return true;
    return false;
}
// Taking is tracked by key, not by press: two Back presses applied in one frame give a single
// true.
bool Input::TakeKeyDown(KeyCode key) {
    auto& taken = S().keysTaken;
    if (!GetKeyDown(key) || std::find(taken.begin(), taken.end(), key) != taken.end()) return false;
    taken.push_back(key);
    return true;
}
void Input::SetBackQuits(bool quits) { S().backQuits = quits; }
const std::string& Input::inputString() { return S().text; }
Vec2 Input::mousePosition() { return S().mouse; }
// The queue is non-empty after BeginFrame when a release or a repeat press was held back for the
// next frame.
bool Input::activeThisFrame() { return S().applied > 0 || !S().queue.empty() || anyPointerDown(); }

bool Input::anyPointerDown() {
    for (const Touch& t : S().touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return true;
    return false;
}

namespace {
bool IsPointer(RawKind k) { return k != RawKind::Key && k != RawKind::Text && k != RawKind::Mods; }

void Push(RawKind kind, int id = 0, Vec2 pos = Vec2(0), KeyCode key = KeyCode::Back, std::string text = {}) {
    // A replay owns the pointer: the live mouse must not draw into the recorded strokes.
    if (S().feed && !S().feeding && IsPointer(kind)) return;
    S().queue.push_back(Raw{kind, id, pos, key, std::move(text)});
}

RawPointerEvent::Kind ToRecorded(RawKind k) {
    switch (k) {
        case RawKind::Down: return RawPointerEvent::Kind::Down;
        case RawKind::Move: return RawPointerEvent::Kind::Move;
        case RawKind::Up: return RawPointerEvent::Kind::Up;
        case RawKind::Cancel: return RawPointerEvent::Kind::Cancel;
        default: return RawPointerEvent::Kind::Mouse;
    }
}
}  // namespace

void Input::QueuePointer(const RawPointerEvent& e) {
    using K = RawPointerEvent::Kind;
    switch (e.kind) {
        case K::Down: Push(RawKind::Down, e.pointerId, e.position); break;
        case K::Move: Push(RawKind::Move, e.pointerId, e.position); break;
        case K::Up: Push(RawKind::Up, e.pointerId, e.position); break;
        case K::Cancel: Push(RawKind::Cancel, e.pointerId, e.position); break;
        case K::Mouse: Push(RawKind::Mouse, e.pointerId, e.position); break;
    }
}

void Input::QueuePointerDown(int id, Vec2 p) { Push(RawKind::Down, id, p); }
void Input::QueuePointerMove(int id, Vec2 p) { Push(RawKind::Move, id, p); }
void Input::QueuePointerUp(int id, Vec2 p) { Push(RawKind::Up, id, p); }
void Input::QueuePointerCancel(int id) { Push(RawKind::Cancel, id); }
void Input::QueueMouseMove(Vec2 p) { Push(RawKind::Mouse, 0, p); }
void Input::QueueKeyDown(KeyCode k) { Push(RawKind::Key, 0, Vec2(0), k); }
void Input::QueueModifiers(int mods) { Push(RawKind::Mods, mods); }
int Input::modifiers() { return S().mods; }
// The modifiers in force at this key's place in the queue, from its first press this frame; 0 also
// when the key did not go down.
int Input::KeyModifiers(KeyCode key) {
    for (size_t i = 0; i < S().keysDown.size(); ++i)
        if (S().keysDown[i] == key) return S().keyMods[i];
    return 0;
}
int Input::pressModifiers() { return S().pressMods; }
void Input::QueueText(const std::string& utf8) { Push(RawKind::Text, 0, Vec2(0), KeyCode::Back, utf8); }
void Input::QueueScroll(Vec2 notches) { Push(RawKind::Scroll, 0, notches); }
Vec2 Input::scrollDelta() { return S().scroll; }

void Input::BeginFrame() {
    auto& s = S();
    s.events.clear();
    s.keysDown.clear();
    s.keyMods.clear();
    s.keysTaken.clear();
    s.text.clear();
    s.scroll = Vec2(0);
    s.applied = 0;
    // Touches that ended last frame are gone; the others stand still until moved.
    for (size_t i = s.touches.size(); i-- > 0;)
        if (s.touches[i].phase == TouchPhase::Ended || s.touches[i].phase == TouchPhase::Canceled) {
            // Erased from the back so the indexes still to visit stay right, and from both lists
            // so lastPos keeps matching touches.
            s.touches.erase(s.touches.begin() + static_cast<long>(i));
            s.lastPos.erase(s.lastPos.begin() + static_cast<long>(i));
        }
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0);
    }

    while (!s.queue.empty()) {
        // Copied, because pop_front below destroys the queued element while the event is still in
        // use.
        const Raw r = s.queue.front();
        const int idx =
            (r.kind == RawKind::Down || r.kind == RawKind::Move || r.kind == RawKind::Up || r.kind == RawKind::Cancel)
                ? IndexOf(r.id)
                : -1;
        Touch* t = idx >= 0 ? &s.touches[static_cast<size_t>(idx)] : nullptr;
        // The end of a touch that began (or a new press of one that ended) this very
        // frame waits for the next frame, so no phase goes unseen.
        if (t && (r.kind == RawKind::Up || r.kind == RawKind::Cancel) && t->phase == TouchPhase::Began) break;
        // Both breaks leave the loop, not just this event: with Down, Move, Up queued together,
        // Down and Move apply now, while Up and whatever is behind it wait. Next frame the touch
        // has become Stationary first, so Up goes through.
        if (t && r.kind == RawKind::Down && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) break;
        s.queue.pop_front();
        ++s.applied;
        if (s.observer && IsPointer(r.kind)) s.observer({ToRecorded(r.kind), r.id, r.pos});
        // Pointer id -1 is the left mouse button, so its events move the mouse position too;
        // Cancel is left out because QueuePointerCancel gives it no position.
        if (r.id == -1 && IsPointer(r.kind) && r.kind != RawKind::Cancel) s.mouse = r.pos;
        switch (r.kind) {
            case RawKind::Mouse: s.mouse = r.pos; break;
            case RawKind::Key:
                s.keysDown.push_back(r.key);
                // Stored per key, since modifiers may change later in the queue: Mods 1, F3, Mods
                // 0 leaves F3 with 1 while modifiers() ends at 0.
                s.keyMods.push_back(s.mods);
                break;
            case RawKind::Mods: s.mods = r.id; break;
            case RawKind::Text: s.text += r.text; break;
            case RawKind::Scroll: s.scroll += r.pos; break;
            case RawKind::Down:
                if (t) break;  // already pressed: a duplicate press changes nothing
                s.pressMods = s.mods;
                s.touches.push_back({r.id, r.pos, Vec2(0), TouchPhase::Began});
                s.lastPos.push_back(r.pos);
                s.events.push_back({PointerEventType::Down, r.id, r.pos, Vec2(0)});
                break;
            case RawKind::Move: {
                if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) break;
                // Each event carries its own movement and the touch sums them: from x 10, moves to
                // 14 and 20 give drags of 4 and 6 and a frame delta of 10.
                const Vec2 d = r.pos - s.lastPos[static_cast<size_t>(idx)];
                if (d == Vec2(0)) break;
                t->deltaPosition += d;
                t->position = r.pos;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                s.lastPos[static_cast<size_t>(idx)] = r.pos;
                s.events.push_back({PointerEventType::Drag, r.id, r.pos, d});
                break;
            }
            case RawKind::Up:
            case RawKind::Cancel: {
                if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) break;
                // A cancel ends where the touch last was, which makes its movement zero; an Up may
                // still add to deltaPosition, though its event reports a zero delta.
                const Vec2 p = r.kind == RawKind::Up ? r.pos : t->position;
                t->deltaPosition += p - s.lastPos[static_cast<size_t>(idx)];
                t->position = p;
                t->phase = r.kind == RawKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
                // A cancelled pointer is still released, so receivers never stay pressed.
                s.events.push_back({PointerEventType::Up, r.id, p, Vec2(0)});
                break;
            }
        }
    }
}

// Drops current input and pending events but keeps the source, observer, feed, back-key setting
// and installed flag, so the wiring outlives an engine reset.
void Input::Clear() {
    auto& s = S();
    s.queue.clear();
    s.events.clear();
    s.touches.clear();
    s.lastPos.clear();
    s.keysDown.clear();
    s.keysTaken.clear();
    s.text.clear();
    s.mouse = Vec2(0);
    s.scroll = Vec2(0);
    s.mods = 0;
    s.keyMods.clear();
    s.pressMods = 0;
    s.applied = 0;
}

}  // namespace eng
