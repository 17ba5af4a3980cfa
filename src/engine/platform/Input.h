// Input: what the player's finger, mouse and keys did, frame by frame.
//
// Screen positions are pixels of the game area with the origin at the BOTTOM-left
// corner and y growing upwards, the same screen space as the camera's screen-to-world
// conversion. (The window's own top-left origin is converted by the event pump.)
//
// Each frame, in the engine's Input phase, the queued raw events become this frame's
// state; read it from any Update:
//     for (const eng::PointerEvent& e : eng::Input::pointerEvents()) ...   // press, drag, release
//     if (eng::Input::touchCount() > 0 && eng::Input::GetTouch(0).phase == eng::TouchPhase::Began) ...
//     if (eng::Input::GetKeyDown(eng::KeyCode::Back)) ...                   // Escape / phone back
// The back key: a component that answers it (a dialog closing, a quit prompt) takes the
// press with TakeKeyDown(KeyCode::Back). With SetBackQuits(true) (the game does this) a
// press nobody took by the end of the frame's LateUpdate quits through the normal quit
// path, so a scene without a back-key answer is still left with Escape.
// The left mouse button counts as a touch (pointer id -1), so a desktop player is the
// finger; fingers of a touch screen get ids 0, 1, ... in order of contact.
// A press and its release queued for the same frame are spread over two frames, so
// every touch shows Began and Ended at least once.
// Producers (the SDL event pump, the autoplayer, tests) use the Queue* calls; Install()
// adds the frame hook once; call it before the UI's pointer dispatch adds its own hook,
// so the dispatch sees this frame's events.
// Recording and replay (engine/platform/StrokeRecord.h) hook in here: an observer sees
// every pointer event (press, move, release, cancel, mouse position) in the frame it is
// applied, in order; while a feed is set, pointer events from every other producer are
// dropped and the feed queues the frame's events just before they are applied. Keys and
// text stay live, so a replayed window can still be closed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math/Types.h"

namespace eng {

enum class PointerEventType { Down, Drag, Up };

struct PointerEvent {
    PointerEventType type = PointerEventType::Down;
    int pointerId = -1;
    Vec2 position{0};
    Vec2 delta{0};  // movement since the previous event of this pointer
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    Vec2 position{0};
    Vec2 deltaPosition{0};  // over this frame
    TouchPhase phase = TouchPhase::Began;
};

// Back is Escape or the phone's back key; Backspace and Return serve text fields; F3 and
// F9 are the designer's keys (frame-rate label, render-target snapshot).
enum class KeyCode { Back, Backspace, Return, F3, F9 };

// A raw pointer event as queued: what a recording holds.
struct RawPointerEvent {
    enum class Kind { Down, Move, Up, Cancel, Mouse };
    Kind kind = Kind::Down;
    int pointerId = -1;
    Vec2 position{0};
};

class Input {
public:
    // Adds the Input-phase hook and a reset hook (idempotent; again after Engine::Reset
    // is not needed, the hooks stay).
    static void Install();
    // Called at the start of each Input phase, before the queue is applied (the window's
    // event pump). Null removes it.
    static void SetSource(std::function<void()> source);

    static const std::vector<PointerEvent>& pointerEvents();
    static int touchCount();
    // A copy of touch i (0 <= i < touchCount()); a default Touch otherwise.
    static Touch GetTouch(int i);
    static bool GetKeyDown(KeyCode key);
    // True once per press: when the key went down this frame and nobody took it yet.
    static bool TakeKeyDown(KeyCode key);
    // An untaken Back press quits the game at the end of the frame (off by default).
    static void SetBackQuits(bool quits);
    // UTF-8 text typed this frame (for the focused text field).
    static const std::string& inputString();
    static Vec2 mousePosition();
    // Mouse wheel turned this frame, in notches: y > 0 away from the player, x > 0 right.
    static Vec2 scrollDelta();
    static bool anyPointerDown();
    // The player is at it: this frame applied an event of any kind (press, move, release,
    // mouse, key, text, wheel), one waits for the next frame, or a pointer is held down.
    static bool activeThisFrame();

    // Raw events, applied at the next Input phase in the order queued.
    static void QueuePointerDown(int pointerId, Vec2 position);
    static void QueuePointerMove(int pointerId, Vec2 position);
    static void QueuePointerUp(int pointerId, Vec2 position);
    static void QueuePointerCancel(int pointerId);
    static void QueueMouseMove(Vec2 position);
    static void QueueKeyDown(KeyCode key);
    static void QueueText(const std::string& utf8);
    static void QueueScroll(Vec2 notches);

    // Null removes them.
    static void SetPointerObserver(std::function<void(const RawPointerEvent&)> observer);
    static void SetPointerFeed(std::function<void()> feed);
    static void QueuePointer(const RawPointerEvent& e);

    // Turns the queue into this frame's state (the hook calls it; tests may too).
    static void BeginFrame();
    static void Clear();
};

}  // namespace eng
