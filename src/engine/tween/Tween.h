// Tweens: values that move over time, chained on any getter/setter pair, and sequences of
// them. Stepped once a frame in the engine's Tween phase (after routines, before
// LateUpdate); nothing to install, the first tween hooks the library in.
//
//   auto t = eng::Tweens::To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 1.5f)
//                .SetEase(curve).SetLoops(-1).OnUpdate([this] { Apply(); }).SetLink(this);
//   eng::Tweens::Scale(&transform(), 1.0f, 0.15f).SetDelay(0.05f).SetEase(eng::Ease::OutQuad);
//   eng::Sequence s = eng::Tweens::NewSequence();
//   s.Append(eng::Tweens::Fade(hand, 1, 0.35f).SetDelay(0.4f)).Append(path).AppendInterval(1);
//   s.SetLoops(-1);   ...   s.Pause();   s.Restart();   if (t.IsActive()) t.Kill();
//
// Handles (Tween, Sequence) are small weak values: copy them, keep them in fields, call
// anything on them at any time; once the tween is gone they answer IsActive() false and
// ignore every call. The library owns the tween; a handle never keeps it alive.
//
// Time. A tween plays by itself from the moment it is made (or Play/Restart is called):
// its first update, at the next Tween phase, advances it by the game time passed since
// then (zero when made during this frame's Update). SetUpdate(true) uses unscaled time.
// Duration 0 completes on the first update. Durations and delays below 0 count as 0.
//
// Start value. A value tween reads its start through the getter when it starts, that is
// after its delay, right after OnStart. Values outside the tween may change during the delay.
//
// Eases. Tweens take Tweens::defaultEase (OutQuad) unless SetEase is called; sequences are
// Linear. SetEase(AnimationCurve) uses the curve's value as progress (see Ease.h).
//
// Loops. SetLoops(n, type): n runs of the duration, -1 without end (an endless tween never
// completes; Complete() ignores it). 0 counts as 1.
//   Restart      every run starts again from the start value;
//   Yoyo         odd runs play backwards (the ease mirrored in time): 2 loops end at start;
//   Incremental  every run continues from where the previous one ended.
//
// Delay. Tween::SetDelay waits once, before the first run; Restart() waits it again.
// Sequence::SetDelay sits at the head of EVERY run of the sequence, exactly like
// PrependInterval, so a looping sequence pauses before each repetition.
//
// Sequences hold tweens on different targets at times on their own timeline: Append (after
// everything so far), Join (with the last appended), Insert (at a time), Prepend,
// AppendInterval, PrependInterval, AppendCallback, InsertCallback. A nested tween occupies
// delay + duration x loops (endless loops play once there) and fires its own callbacks
// when the sequence drives it. At the start of each Restart/Incremental run the sequence
// puts its tweens back to their start values, last to first, so the earliest tween wins
// when several touch the same value. A callback fires each time the play head passes its
// time (in Yoyo runs on the way back too, but a turnaround is not a second pass). Only
// fresh tweens (never updated, not in another sequence) can be added, and only until the
// sequence's first update; other adds are refused with a warning. Calls on a nested
// tween's handle do nothing: control the sequence.
//
// Callbacks, in order of a first update: OnStart (once in the tween's life, after the
// delay), OnPlay (after the delay, and again whenever it resumes after Pause or Restart),
// OnUpdate (every update that applies the value, including the last), OnStepComplete
// (end of each run), OnComplete (all runs done), OnKill (the tween dies: killed, or
// completed with auto-kill on). Kill() never calls OnComplete; Kill(true) completes first.
// A callback may kill, pause or restart any tween, or make new ones.
//
// Liveness. SetLink(owner): when the owner dies the tween is killed silently, with no
// callback at all; the shortcuts below link to their target by themselves. Unlinked
// getter/setter tweens must not outlive what they capture: link them.
// Completed tweens are killed unless SetAutoKill(false); such a tween stays, completed,
// until Restart() or Kill(). Engine::Reset drops every tween without callbacks.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Types.h"
#include "engine/tween/Ease.h"

namespace eng {

class Transform;

enum class LoopType { Restart, Yoyo, Incremental };
inline const std::vector<std::string>& LoopTypeNames() {
    static const std::vector<std::string> n = {"Restart", "Yoyo", "Incremental"};
    return n;
}

namespace tween_detail {
struct Core;
// Moves one kind of value. Capture reads the start when the tween starts; Apply sets
// start + change * (progress + runs), runs counting whole earlier runs (Incremental).
struct Driver {
    virtual ~Driver() = default;
    virtual void Capture() = 0;
    virtual void Apply(float progress, float runs) = 0;
};
template <class T>
struct ValueDriver final : Driver {
    std::function<T()> get;
    std::function<void(T)> set;
    T start{}, end{}, change{};
    void Capture() override {
        start = get();
        change = end - start;
    }
    void Apply(float p, float runs) override { set(start + change * (p + runs)); }
};
}  // namespace tween_detail

// Control and state shared by tweens and sequences.
class TweenHandle {
public:
    TweenHandle() = default;
    bool IsActive() const;                           // alive: not killed, not auto-killed after completing
    bool IsPlaying() const;                          // active, not paused, not complete
    bool IsComplete() const;                         // active and every run done (auto-kill off)
    float Duration(bool includeLoops = true) const;  // delay included; -1 if endless
    float Elapsed() const;                           // since the start, delay included
    int CompletedLoops() const;

    void Pause();
    void Play();      // resume a paused tween
    void Restart();   // from the very beginning, delay included; plays
    void Complete();  // jump to the end, firing callbacks on the way
    void Kill(bool complete = false);

    bool operator==(const TweenHandle& o) const { return !core_.owner_before(o.core_) && !o.core_.owner_before(core_); }

protected:
    explicit TweenHandle(std::weak_ptr<tween_detail::Core> c) : core_(std::move(c)) {}
    tween_detail::Core* Settable() const;  // live, top-level and not yet locked
    std::weak_ptr<tween_detail::Core> core_;
    friend class Sequence;
    friend struct Tweens;
};

// Setters shared by Tween and Sequence, returning the caller's own type for chaining.
template <class Self>
class TweenSettings : public TweenHandle {
public:
    Self& SetDelay(float seconds);
    Self& SetEase(Ease ease);
    Self& SetEase(const AnimationCurve& curve);
    Self& SetLoops(int loops, LoopType type = LoopType::Restart);
    Self& SetUpdate(bool unscaledTime);
    Self& SetLink(const Object* owner);
    Self& SetAutoKill(bool autoKill);
    Self& OnStart(std::function<void()> fn);
    Self& OnPlay(std::function<void()> fn);
    Self& OnUpdate(std::function<void()> fn);
    Self& OnStepComplete(std::function<void()> fn);
    Self& OnComplete(std::function<void()> fn);
    Self& OnKill(std::function<void()> fn);

protected:
    using TweenHandle::TweenHandle;
    Self& self() { return static_cast<Self&>(*this); }
};

class Tween : public TweenSettings<Tween> {
public:
    Tween() = default;

private:
    using TweenSettings<Tween>::TweenSettings;
    friend struct Tweens;
    friend class Sequence;
};

class Sequence : public TweenSettings<Sequence> {
public:
    Sequence() = default;
    operator Tween() const { return Tween(core_); }

    Sequence& Append(const TweenHandle& t);
    Sequence& Join(const TweenHandle& t);  // at the start time of the last Append/Prepend/Insert
    Sequence& Insert(float atTime, const TweenHandle& t);
    Sequence& Prepend(const TweenHandle& t);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atTime, std::function<void()> fn);

private:
    using TweenSettings<Sequence>::TweenSettings;
    friend struct Tweens;
};

// What the shortcuts need of a target, by the engine's accessor names.
template <class T>
concept HasAlpha = requires(T& t, float a) {
    { t.alpha() } -> std::convertible_to<float>;
    t.SetAlpha(a);
};
template <class T>
concept HasColor = requires(T& t, Rgba c) {
    { t.color() } -> std::convertible_to<Rgba>;
    t.SetColor(c);
};
template <class T>
concept HasFill = requires(T& t, float f) {
    { t.fillAmount() } -> std::convertible_to<float>;
    t.SetFillAmount(f);
};

enum class RotateMode {
    Shortest,  // the shorter way to the end orientation: never more than half a turn
    Euler,     // each Euler angle moves by end - start as given: full turns when asked
};
enum class PathType { Linear, CatmullRom };

struct Tweens {
    static inline Ease defaultEase = Ease::OutQuad;

    // Value tweens: float, Vec2, Vec3 or Rgba, typed by the getter.
    template <class Get, class Set>
    static Tween To(Get get, Set set, std::decay_t<std::invoke_result_t<Get>> end, float duration);

    // Shortcuts on a target; each links to the target.
    template <class T>
    requires HasAlpha<T> || HasColor<T>
    static Tween Fade(T* target, float alpha, float duration);  // alpha() if any, else color().a
    template <HasColor T>
    static Tween Color(T* target, Rgba color, float duration);
    template <HasFill T>
    static Tween Fill(T* target, float amount, float duration);

    static Tween Move(Transform* t, Vec3 position, float duration);  // world position
    static Tween LocalMove(Transform* t, Vec3 position, float duration);
    static Tween Scale(Transform* t, Vec3 scale, float duration);  // local scale
    static Tween Scale(Transform* t, float uniform, float duration);
    static Tween Rotate(Transform* t, Vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Shortest);
    static Tween LocalRotate(Transform* t, Vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Shortest);
    // From the current position through every point, at even speed along the path.
    static Tween Path(Transform* t, std::vector<Vec3> points, float duration, PathType type = PathType::Linear,
                      bool local = false);

    // Waits `seconds`, then calls fn (its OnComplete). Link it to the caller.
    static Tween DelayedCall(float seconds, std::function<void()> fn);
    static Sequence NewSequence();

    // Kills every top-level tween linked to `owner`; returns how many.
    static int Kill(const Object* owner, bool complete = false);
    static void KillAll(bool complete = false);
    static int ActiveCount();  // top-level tweens alive

    // Internal: a tween around a driver (null: a plain wait).
    static Tween Make(std::unique_ptr<tween_detail::Driver> driver, float duration, const Object* link);
};

// ---- inline definitions ---------------------------------------------------------------

namespace tween_detail {
void SetDelay(Core* c, float s);
void SetEase(Core* c, Ease e);
void SetCurve(Core* c, const AnimationCurve& curve);
void SetLoops(Core* c, int loops, LoopType type);
void SetUnscaled(Core* c, bool on);
void SetLink(Core* c, const Object* owner);
void SetAutoKill(Core* c, bool on);
enum class Event { Start, Play, Update, StepComplete, Complete, Kill };
void SetCallback(Core* c, Event e, std::function<void()> fn);
}  // namespace tween_detail

template <class S>
S& TweenSettings<S>::SetDelay(float s) {
    if (auto* c = Settable()) tween_detail::SetDelay(c, s);
    return self();
}
template <class S>
S& TweenSettings<S>::SetEase(Ease e) {
    if (auto* c = Settable()) tween_detail::SetEase(c, e);
    return self();
}
template <class S>
S& TweenSettings<S>::SetEase(const AnimationCurve& k) {
    if (auto* c = Settable()) tween_detail::SetCurve(c, k);
    return self();
}
template <class S>
S& TweenSettings<S>::SetLoops(int n, LoopType t) {
    if (auto* c = Settable()) tween_detail::SetLoops(c, n, t);
    return self();
}
template <class S>
S& TweenSettings<S>::SetUpdate(bool u) {
    if (auto* c = Settable()) tween_detail::SetUnscaled(c, u);
    return self();
}
template <class S>
S& TweenSettings<S>::SetLink(const Object* o) {
    if (auto* c = Settable()) tween_detail::SetLink(c, o);
    return self();
}
template <class S>
S& TweenSettings<S>::SetAutoKill(bool a) {
    if (auto* c = Settable()) tween_detail::SetAutoKill(c, a);
    return self();
}
#define ENG_TWEEN_CALLBACK(Name, Ev)                                                                           \
    template <class S>                                                                                         \
    S& TweenSettings<S>::Name(std::function<void()> fn) {                                                      \
        if (auto c = core_.lock()) tween_detail::SetCallback(c.get(), tween_detail::Event::Ev, std::move(fn)); \
        return self();                                                                                         \
    }
ENG_TWEEN_CALLBACK(OnStart, Start)
ENG_TWEEN_CALLBACK(OnPlay, Play)
ENG_TWEEN_CALLBACK(OnUpdate, Update)
ENG_TWEEN_CALLBACK(OnStepComplete, StepComplete)
ENG_TWEEN_CALLBACK(OnComplete, Complete)
ENG_TWEEN_CALLBACK(OnKill, Kill)
#undef ENG_TWEEN_CALLBACK

template <class Get, class Set>
Tween Tweens::To(Get get, Set set, std::decay_t<std::invoke_result_t<Get>> end, float duration) {
    using T = std::decay_t<std::invoke_result_t<Get>>;
    static_assert(
        std::is_same_v<T, float> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Rgba>,
        "tweens move float, Vec2, Vec3 or Rgba values");
    auto d = std::make_unique<tween_detail::ValueDriver<T>>();
    d->get = std::move(get);
    d->set = std::move(set);
    d->end = end;
    return Make(std::move(d), duration, nullptr);
}

template <class T>
requires HasAlpha<T> || HasColor<T> Tween Tweens::Fade(T* target, float alpha, float duration) {
    std::unique_ptr<tween_detail::ValueDriver<float>> d = std::make_unique<tween_detail::ValueDriver<float>>();
    if constexpr (HasAlpha<T>) {
        d->get = [target] { return static_cast<float>(target->alpha()); };
        d->set = [target](float a) { target->SetAlpha(a); };
    } else {
        // Only alpha moves: a colour tween running beside it keeps the other channels.
        d->get = [target] { return static_cast<Rgba>(target->color()).a; };
        d->set = [target](float a) {
            Rgba c = target->color();
            c.a = a;
            target->SetColor(c);
        };
    }
    d->end = alpha;
    const Object* link = nullptr;
    if constexpr (std::is_convertible_v<T*, const Object*>) link = target;
    return Make(std::move(d), duration, link);
}

template <HasColor T>
Tween Tweens::Color(T* target, Rgba color, float duration) {
    auto d = std::make_unique<tween_detail::ValueDriver<Rgba>>();
    d->get = [target] { return static_cast<Rgba>(target->color()); };
    d->set = [target](Rgba c) { target->SetColor(c); };
    d->end = color;
    const Object* link = nullptr;
    if constexpr (std::is_convertible_v<T*, const Object*>) link = target;
    return Make(std::move(d), duration, link);
}

template <HasFill T>
Tween Tweens::Fill(T* target, float amount, float duration) {
    auto d = std::make_unique<tween_detail::ValueDriver<float>>();
    d->get = [target] { return static_cast<float>(target->fillAmount()); };
    d->set = [target](float f) { target->SetFillAmount(f); };
    d->end = amount;
    const Object* link = nullptr;
    if constexpr (std::is_convertible_v<T*, const Object*>) link = target;
    return Make(std::move(d), duration, link);
}

}  // namespace eng
