/*
 * Switches a component on and off and gives it routines and delayed calls. The entries it starts
 * live in lists held by the engine, tagged with their owner, and Engine::Impl::RunRoutines carries
 * them on frame by frame. Stopping or cancelling here only marks an entry, which the engine
 * removes later.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/EngineImpl.h"
#include "engine/core/Time.h"

namespace eng {

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy() && !IsDestroyScheduled();
}

// While the object is inactive or Awake has not run, only the flag changes and no hook is called.
// enableCalled_ is updated before the hook, so a SetEnabled made inside the hook finds the pair in
// its true state.
void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (!owner_ || !owner_->activeInHierarchy() || !awoken_) return;
    if (e && !enableCalled_) {
        enableCalled_ = true;
        OnEnable();
    } else if (!e && enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!routine.valid() || !owner_ || !owner_->activeInHierarchy() || IsDestroyScheduled()) return {};
    auto& im = Engine::Get().impl();
    RoutineEntry e;
    e.id = im.nextRoutineId++;
    e.owner = this;
    e.ownerRef = this;
    e.routine = std::move(routine);
    im.routines.push_back(std::move(e));
    auto it = std::prev(im.routines.end());
    const long id = it->id;
    // Runs up to its first wait now. The entry may be stopped while it runs.
    const bool done = ResumeChain(it->routine.handle());
    if (done) {
        im.routines.erase(it);  // list iterators survive the entries started meanwhile
        return {};
    }
    return RoutineHandle{id};
}

void Component::StopCoroutine(RoutineHandle h) {
    auto& im = Engine::Get().impl();
    for (auto& e : im.routines)
        if (e.id == h.id && e.owner == this) e.owner = nullptr;  // collected by the scheduler
}

void Component::StopAllCoroutines() { Engine::Get().impl().StopRoutinesOf(this); }

void Component::Invoke(std::function<void()> fn, float seconds) {
    auto& im = Engine::Get().impl();
    im.invokes.push_back(InvokeEntry{im.nextRoutineId++, Ref<Component>(this), Time::time + seconds, std::move(fn)});
}

void Component::CancelInvoke() {
    auto& im = Engine::Get().impl();
    // Emptied entries keep their place, because a call that RunRoutines is making may be the one
    // cancelling the others.
    for (auto& e : im.invokes)
        if (e.owner.get() == this) e.fn = nullptr;
}

}  // namespace eng
