// CallBackMainThreadBack: callbacks posted from any thread, run on the main loop.
//
//     CallBackMainThreadBack::Initialize();                      // once, on the main loop
//     CallBackMainThreadBack::ExecuteInUpdate([] { ... });       // from any thread
//     CallBackMainThreadBack::ExecuteInUpdate(owner, [] { ... }); // skipped once owner dies
//
// The queue is drained once a frame by an engine hook (InstallFrameHook), in posting
// order. Callbacks run outside the lock, so one may post more; those run a frame later.
// Traps: an empty callback, or one bound to an object that has died or is being
// destroyed, is dropped without running. Drain only on the main loop.
// The queue itself is the process's, not the session's: a worker may still post after the
// game context has gone. What a session left pending is dropped when its context ends
// (once the session has initialised, installed or drained the queue).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace scr {

class CallBackMainThreadBack : public eng::Component {
public:
    static void Initialize();
    static bool IsActive();
    static void ExecuteInUpdate(std::function<void()> callback);
    // Bound form: runs only while `owner` is alive when the queue is drained.
    static void ExecuteInUpdate(const eng::Object* owner, std::function<void()> callback);
    // Wraps a multi-listener event so that all its listeners fire on the main loop.
    template <class Event>
    static void InvokeInUpdate(Event event) {
        ExecuteInUpdate([event = std::move(event)]() mutable { event(); });
    }

    // Runs what is pending; the frame hook calls it. Returns how many callbacks ran.
    static int DrainQueue();
    // Adds the per-frame drain to the engine (idempotent; survives Engine::Reset).
    static void InstallFrameHook();
    static bool QueueEmpty() { return adEventsQueueEmpty.load(); }
    // The session's executer (kept in the game context), or null.
    static CallBackMainThreadBack* Instance();

    void Awake() override;
    void OnDisable() override;

private:
    struct Pending {
        std::function<void()> fn;
        std::weak_ptr<void> owner;
        const eng::Object* ownerPtr = nullptr;  // read only while `owner` is alive
        bool bound = false;
    };
    static void Post(Pending p);
    static void DropPending();
    // Ties the pending callbacks to the active session (main loop only).
    static void TrackSession();
    friend struct PendingOfTheSession;
    static inline std::mutex adEventsQueueLock;
    static inline std::vector<Pending> adEventsQueue;
    static inline std::atomic<bool> adEventsQueueEmpty{true};
};

}  // namespace scr
