// The tween list, stepped in the engine's Tween phase, and the handle operations.
#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenCore.h"

namespace eng {

using tween_detail::Core;

namespace {

// The list holds the owning pointers of top-level tweens, while handles hold weak ones. Dropping
// an entry is what lets a finished tween be freed.
struct Manager {
    std::vector<std::shared_ptr<Core>> list;
    bool hooked = false;
};

Manager& M() {
    static Manager m;
    return m;
}

// Makes the current position the new base and notes the time on both clocks, so UpdateOne can
// measure from here whichever clock the tween uses.
void Stamp(Core& c) {
    c.basePos = c.pos;
    c.stampGame = Time::time;
    c.stampReal = Time::unscaledTime;
}

void KillCore(Core& c) {
    if (c.killed) return;
    // The flag is set before the callback, so a Kill from inside it returns at once and onKill
    // runs once. The function is copied because the callback may replace onKill while it is
    // running.
    c.killed = true;
    if (c.onKill) {
        auto fn = c.onKill;
        fn();
    }
}

// Moves a top-level tween to `pos`, with the lifecycle calls of a frame.
void Advance(Core& c, double pos) {
    // Restart and Complete raise gen. A changed number after a callback means the tween was moved
    // to another position meanwhile, so this older step must stop rather than overwrite it.
    const int gen = c.gen;
    const double total = c.TotalLength();
    // A negative total means endless, and then there is no end to clamp to.
    if (total >= 0) pos = std::min(pos, total);
    // A sequence counts its delay as part of each run, so it announces its start at 0, while a
    // plain tween waits until its delay has passed.
    if (pos >= (c.isSequence ? 0 : c.delay)) {
        if (!c.startFired) {
            c.startFired = true;
            if (c.onStart) c.onStart();
            if (c.killed || c.gen != gen) return;
        }
        if (!c.playAnnounced) {
            c.playAnnounced = true;
            if (c.onPlay) c.onPlay();
            if (c.killed || c.gen != gen) return;
        }
    }
    tween_detail::Goto(c, pos, 0);
    if (c.killed || c.gen != gen) return;
    if (c.complete) {
        c.playing = false;
        if (c.autoKill) KillCore(c);
    }
}

void UpdateOne(Core& c) {
    if (c.killed || c.parent) return;
    // The flag is still set but the pointer has become null, so the owner is gone. KillCore is
    // bypassed here because it would run onKill.
    if (c.hasLink && !c.link) {
        c.killed = true;  // the owner died: no callbacks
        return;
    }
    if (!c.playing || c.complete) return;
    const double now = c.unscaled ? Time::unscaledTime : Time::time;
    const double stamp = c.unscaled ? c.stampReal : c.stampGame;
    // The position is worked out from the last stamp, not added up frame by frame, so rounding
    // does not build up. With basePos 0.5, stamp 10 and now 10.25 it is 0.75. A clock that reads
    // less than the stamp counts as no time passed.
    Advance(c, c.basePos + std::max(0.0, now - stamp));
}

void UpdateAll() {
    auto& list = M().list;
    // Tweens made by callbacks join this pass; they start at the time they were made.
    for (size_t i = 0; i < list.size(); ++i) {
        // Callbacks can add tweens and make the vector reallocate, so the loop goes by index and
        // holds its own reference to the tween being updated.
        std::shared_ptr<Core> keep = list[i];
        UpdateOne(*keep);
    }
    // Removal waits until the loop is over, so indexes do not shift during it. Tweens taken into a
    // sequence leave here as well, since the sequence's entry owns them.
    std::erase_if(list, [](const auto& c) { return c->killed || c->parent; });
}

void EnsureHooked() {
    auto& m = M();
    if (m.hooked) return;
    m.hooked = true;
    Engine::Get().AddHook(FramePhase::Tween, [] { UpdateAll(); });
    Engine::Get().AddResetHook([] { M().list.clear(); });
}

std::shared_ptr<Core> NewCore() {
    EnsureHooked();
    auto c = std::make_shared<Core>();
    c->ease = Tweens::defaultEase;
    Stamp(*c);
    M().list.push_back(c);
    return c;
}

// A live top-level tween, the only kind its handle may steer.
Core* TopLevel(const std::weak_ptr<Core>& w) {
    auto c = w.lock();
    if (!c || tween_detail::Dead(*c) || c->parent) return nullptr;
    // The local reference ends with this return, so the raw pointer is valid just as long as
    // something else owns the tween. Callers that may run callbacks lock the handle themselves
    // first.
    return c.get();
}

}  // namespace

// ---- settings --------------------------------------------------------------------------

namespace tween_detail {
void SetDelay(Core* c, float s) { c->delay = std::max(0.0f, s); }
void SetEase(Core* c, Ease e) {
    c->ease = e;
    // Drops an earlier curve, so that the ease named last is the one in force.
    c->curve.reset();
}
void SetCurve(Core* c, const AnimationCurve& curve) { c->curve = curve; }
void SetLoops(Core* c, int loops, LoopType type) {
    // Every negative count becomes -1 and 0 becomes 1: -3 gives -1, 0 gives 1, 4 stays 4.
    c->loops = loops < 0 ? -1 : std::max(loops, 1);
    c->loopType = type;
}
void SetUnscaled(Core* c, bool on) {
    c->unscaled = on;
    // Without a new stamp, the time since the old one would be re-read on the other clock and the
    // tween would jump. At half speed, 10 real seconds are 5 game seconds, so a switch would leap
    // from 5 to 10.
    Stamp(*c);
}
void SetLink(Core* c, const Object* owner) {
    // The separate flag tells "never linked" from "owner died", as link is null in both cases.
    // Passing null removes the link.
    c->hasLink = owner != nullptr;
    c->link = const_cast<Object*>(owner);
}
void SetAutoKill(Core* c, bool on) { c->autoKill = on; }
void SetCallback(Core* c, Event e, std::function<void()> fn) {
    switch (e) {
        case Event::Start: c->onStart = std::move(fn); break;
        case Event::Play: c->onPlay = std::move(fn); break;
        case Event::Update: c->onUpdate = std::move(fn); break;
        case Event::StepComplete: c->onStepComplete = std::move(fn); break;
        case Event::Complete: c->onComplete = std::move(fn); break;
        case Event::Kill: c->onKill = std::move(fn); break;
    }
}
}  // namespace tween_detail

// ---- handle ------------------------------------------------------------------------------

Core* TweenHandle::Settable() const { return TopLevel(core_); }

bool TweenHandle::IsActive() const {
    auto c = core_.lock();
    return c && !tween_detail::Dead(*c);
}

bool TweenHandle::IsPlaying() const {
    auto c = core_.lock();
    if (!c || tween_detail::Dead(*c) || c->complete) return false;
    // A nested tween moves only when its outermost sequence does, so the root's state decides.
    const Core* root = c.get();
    while (root->parent) root = root->parent;
    return root->playing && !root->complete;
}

bool TweenHandle::IsComplete() const {
    auto c = core_.lock();
    return c && !tween_detail::Dead(*c) && c->complete;
}

float TweenHandle::Duration(bool includeLoops) const {
    auto c = core_.lock();
    if (!c) return 0;
    // For a delay of 0.5, a duration of 2 and 3 loops this gives 2.5, while the full length is
    // 6.5.
    if (!includeLoops) return static_cast<float>((c->isSequence ? 0 : c->delay) + c->RunLength());
    return static_cast<float>(c->TotalLength());
}

float TweenHandle::Elapsed() const {
    auto c = core_.lock();
    return c ? static_cast<float>(c->pos) : 0;
}

int TweenHandle::CompletedLoops() const {
    auto c = core_.lock();
    return c ? c->completedLoops : 0;
}

void TweenHandle::Pause() {
    if (Core* c = TopLevel(core_)) {
        c->playing = false;
        // Clearing this makes Advance call onPlay again after the tween resumes.
        c->playAnnounced = false;
    }
}

void TweenHandle::Play() {
    Core* c = TopLevel(core_);
    if (!c || c->playing || c->complete) return;
    c->playing = true;
    // The new stamp leaves out the time spent paused: a tween paused at 1 second continues from 1,
    // however long the pause was.
    Stamp(*c);
}

void TweenHandle::Restart() {
    auto keep = core_.lock();
    Core* c = TopLevel(core_);
    if (!c) return;
    // Raised before rewinding, so that an Advance that is running this call from a callback gives
    // up when control returns to it.
    ++c->gen;
    tween_detail::Rewind(*c, 0);
    if (c->killed) return;
    c->playing = true;
    c->playAnnounced = false;
    // Must follow Rewind, because it takes the rewound position as the base.
    Stamp(*c);
}

void TweenHandle::Complete() {
    auto keep = core_.lock();
    Core* c = TopLevel(core_);
    if (!c || c->complete || c->TotalLength() < 0) return;  // an endless tween never completes
    ++c->gen;
    Advance(*c, c->TotalLength());
}

void TweenHandle::Kill(bool complete) {
    auto keep = core_.lock();
    Core* c = TopLevel(core_);
    if (!c) return;
    // With auto-kill on, this may already have killed the tween, and KillCore then does nothing.
    // An endless tween ignores Complete but is still killed.
    if (complete) Complete();
    KillCore(*c);
}

// ---- sequences ---------------------------------------------------------------------------

namespace {

Core* Editable(const std::weak_ptr<Core>& w) {
    Core* s = TopLevel(w);
    if (!s) return nullptr;
    if (s->locked) {
        Log::Warning("Tween: a sequence cannot change once it has started");
        return nullptr;
    }
    return s;
}

// Takes `child` out of the tween list and into sequence `s`; nullptr if refused.
std::shared_ptr<Core> Adopt(Core* s, const std::weak_ptr<Core>& w) {
    auto c = w.lock();
    // Nothing is logged here, and the child is left untouched, because Editable has already
    // rejected the sequence.
    if (!s) return nullptr;
    if (!c || c->killed) {
        Log::Warning("Tween: a dead tween cannot join a sequence");
        return nullptr;
    }
    if (c.get() == s || c->parent || c->startFired || c->started || c->pos > 0) {
        Log::Warning("Tween: only a fresh tween can join a sequence");
        return nullptr;
    }
    if (c->loops < 0) Log::Warning("Tween: an endless tween inside a sequence plays one run");
    // From here on UpdateOne skips the child and its own handle can no longer steer it.
    c->parent = s;
    return c;
}

void Shift(Core* s, double by) {
    for (auto& e : s->entries) e.at += by;
    s->lastAt += by;
    s->duration += by;
}

}  // namespace

// The -1 makes Insert read the duration itself, at full double precision, instead of passing it
// through a float.
Sequence& Sequence::Append(const TweenHandle& t) { return Insert(-1, t); }

Sequence& Sequence::Join(const TweenHandle& t) {
    Core* s = Editable(core_);
    return s ? Insert(static_cast<float>(s->lastAt), t) : *this;
}

Sequence& Sequence::Insert(float atTime, const TweenHandle& t) {
    Core* s = Editable(core_);
    auto c = Adopt(s, t.core_);
    if (!c) return *this;
    tween_detail::Entry e;
    // Any negative time appends. In a sequence 2 long, inserting a 1-second tween at 0.5 leaves
    // the duration at 2 and sets lastAt to 0.5, so a following Join starts at 0.5 and a following
    // Append at 2.
    e.at = atTime < 0 ? s->duration : atTime;  // -1: Append
    e.len = std::max(c->TotalLength(), 0.0);
    e.child = std::move(c);
    s->lastAt = e.at;
    s->duration = std::max(s->duration, e.at + e.len);
    s->entries.push_back(std::move(e));
    return *this;
}

Sequence& Sequence::Prepend(const TweenHandle& t) {
    Core* s = Editable(core_);
    auto c = Adopt(s, t.core_);
    if (!c) return *this;
    tween_detail::Entry e;
    e.len = std::max(c->TotalLength(), 0.0);
    e.child = std::move(c);
    // Existing entries move before the new one is added, so it is not shifted itself. Prepending 1
    // second turns start times 0 and 2 into 1 and 3.
    Shift(s, e.len);
    s->lastAt = 0;
    s->entries.insert(s->entries.begin(), std::move(e));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // Only the duration grows. lastAt stays, so a Join after the gap still starts with the last
    // tween, not after the gap.
    if (Core* s = Editable(core_)) s->duration += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (Core* s = Editable(core_)) Shift(s, std::max(0.0f, seconds));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    Core* s = Editable(core_);
    return s ? InsertCallback(static_cast<float>(s->duration), std::move(fn)) : *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> fn) {
    Core* s = Editable(core_);
    if (!s || !fn) return *this;
    tween_detail::Entry e;
    // A negative time means 0 here, unlike in Insert, where it means the end.
    e.at = std::max(0.0f, atTime);
    e.callback = std::move(fn);
    // A callback placed beyond the end lengthens the sequence, so that the play head can reach it.
    s->duration = std::max(s->duration, e.at);
    s->entries.push_back(std::move(e));
    return *this;
}

// ---- the library ---------------------------------------------------------------------

Tween Tweens::Make(std::unique_ptr<tween_detail::Driver> driver, float duration, const Object* link) {
    auto c = NewCore();
    c->driver = std::move(driver);
    c->duration = std::max(0.0f, duration);
    if (link) tween_detail::SetLink(c.get(), link);
    return Tween(c);
}

Sequence Tweens::NewSequence() {
    auto c = NewCore();
    c->isSequence = true;
    // Replaces the default ease set by NewCore, which would otherwise bend the timeline of the
    // whole sequence.
    c->ease = Ease::Linear;
    return Sequence(c);
}

Tween Tweens::DelayedCall(float seconds, std::function<void()> fn) {
    Tween t = Make(nullptr, seconds, nullptr);
    t.OnComplete(std::move(fn));
    return t;
}

int Tweens::Kill(const Object* owner, bool complete) {
    // A null owner must stop here, because tweens whose owner has died also have a null link and
    // would match.
    if (!owner) return 0;
    auto list = M().list;  // killing may run callbacks that make tweens
    int n = 0;
    for (auto& c : list) {
        // Tested again for each tween, since callbacks of earlier kills may have changed the later
        // ones.
        if (c->killed || c->parent || !c->hasLink || c->link.get() != owner) continue;
        Tween(c).Kill(complete);
        ++n;
    }
    return n;
}

void Tweens::KillAll(bool complete) {
    // The copy keeps the tweens alive and the loop steady. Tweens that callbacks create meanwhile
    // are not in it and survive.
    auto list = M().list;
    for (auto& c : list)
        if (!c->killed && !c->parent) Tween(c).Kill(complete);
}

int Tweens::ActiveCount() {
    // Killed and nested tweens can stay in the list until the next update pass, so its size alone
    // would be too high.
    return static_cast<int>(
        std::count_if(M().list.begin(), M().list.end(), [](const auto& c) { return !c->killed && !c->parent; }));
}

}  // namespace eng
