/*
 * Carries callbacks from any thread to the main loop through one vector guarded by a mutex. Post
 * appends under the lock; DrainQueue swaps the whole vector out and runs the batch unlocked, and
 * an atomic flag spares idle frames the lock. A marker object kept in the game context empties the
 * queue when that context goes.
 */
#include "services/CallBackMainThreadBack.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "shared/GameContext.h"

namespace scr {

namespace {
bool hookInstalled = false;
}

// What the session left pending goes with its context.
struct PendingOfTheSession {
    ~PendingOfTheSession() { CallBackMainThreadBack::DropPending(); }
};

void CallBackMainThreadBack::TrackSession() {
    // Get is called for its side effect: it puts the marker, whose destructor drops the queue,
    // into the context. With no active context nothing is tied.
    if (GameContext* ctx = GameContext::TryActive()) ctx->Get<PendingOfTheSession>();
}

void CallBackMainThreadBack::Initialize() {
    TrackSession();
    if (IsActive()) return;
    auto* go = eng::GameObject::Create("MobileAdsMainThreadExecuter");
    eng::DontDestroyOnLoad(go);
    SetSlotInstance(go->AddComponent<CallBackMainThreadBack>());
}

CallBackMainThreadBack* CallBackMainThreadBack::Instance() { return SlotInstance<CallBackMainThreadBack>(); }

bool CallBackMainThreadBack::IsActive() { return Instance() != nullptr; }

void CallBackMainThreadBack::Post(Pending p) {
    std::lock_guard<std::mutex> lock(adEventsQueueLock);
    adEventsQueue.push_back(std::move(p));
    adEventsQueueEmpty.store(false);
}

void CallBackMainThreadBack::ExecuteInUpdate(std::function<void()> callback) {
    Post(Pending{std::move(callback), {}, nullptr, false});
}

void CallBackMainThreadBack::ExecuteInUpdate(const eng::Object* owner, std::function<void()> callback) {
    Pending p{std::move(callback), {}, owner, true};
    // A null owner leaves the token empty, which counts as expired, so a callback bound to null is
    // dropped at the drain.
    if (owner) p.owner = owner->AliveToken();
    Post(std::move(p));
}

int CallBackMainThreadBack::DrainQueue() {
    TrackSession();
    if (adEventsQueueEmpty.load()) return 0;
    std::vector<Pending> batch;
    {
        std::lock_guard<std::mutex> lock(adEventsQueueLock);
        batch.swap(adEventsQueue);
        // Set under the same lock as the swap. Done later, it could overwrite the false of a Post
        // made in between, and that callback would wait unseen until another Post.
        adEventsQueueEmpty.store(true);
    }
    int ran = 0;
    for (auto& p : batch) {
        if (!p.fn) continue;
        // The token is tested first because ownerPtr may dangle once it has expired. Testing just
        // before each call also skips an owner that an earlier callback in the batch destroyed.
        if (p.bound && (p.owner.expired() || p.ownerPtr->IsDestroyScheduled())) continue;
        p.fn();
        ++ran;
    }
    return ran;
}

void CallBackMainThreadBack::InstallFrameHook() {
    TrackSession();
    if (hookInstalled) return;
    hookInstalled = true;
    // After Update and the routines, so a result posted by a worker during the frame is
    // seen by the game's next Update at the latest.
    eng::Engine::Get().AddHook(eng::FramePhase::LateFrame, [] { DrainQueue(); });
}

void CallBackMainThreadBack::DropPending() {
    // Declared outside the locked block, so the callbacks are destroyed after the lock is
    // released; a capture whose destructor posts would otherwise lock the same mutex again.
    std::vector<Pending> dropped;
    {
        std::lock_guard<std::mutex> lock(adEventsQueueLock);
        dropped.swap(adEventsQueue);
        adEventsQueueEmpty.store(true);
    }
}

void CallBackMainThreadBack::Awake() { eng::DontDestroyOnLoad(gameObject()); }

void CallBackMainThreadBack::OnDisable() { ClearSlotInstance(this); }

}  // namespace scr
