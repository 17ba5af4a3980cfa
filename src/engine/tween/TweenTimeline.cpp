// Moving a tween or sequence to a position on its timeline. Everything that a frame, a
// Complete or a Restart does to values and callbacks goes through Goto and Rewind.
#include <algorithm>
#include <cmath>

#include "engine/tween/TweenCore.h"

namespace eng::tween_detail {

namespace {

// Goto brings a tween or sequence to an absolute position; Rewind puts it back to the beginning.
// Locate turns the position into a run and a time inside it. A value tween eases that fraction and
// applies it through its driver, while a sequence moves its play head, which calls Goto on the
// nested tweens it passes. Callbacks fire in the middle of this and may change the same state, so
// the moving functions hold a Guard and return once it reports Halted. `runs` carries the finished
// runs of surrounding sequences down to the values.
const Core& Root(const Core& c) {
    const Core* r = &c;
    while (r->parent) r = r->parent;
    return *r;
}

// A callback may kill the tween, or Complete/Restart it (which bumps the root's gen):
// the move in progress then stops.
struct Guard {
    const Core& c;
    int gen;
    // Takes the root's gen, so restarting the outermost sequence also stops a move deep inside a
    // nested tween.
    explicit Guard(const Core& core) : c(core), gen(Root(core).gen) {}
    bool Halted() const { return Dead(c) || Root(c).gen != gen; }
};

float EaseAt(const Core& c, double t) {
    const float f = static_cast<float>(t);
    return c.curve ? c.curve->EvaluateNormalized(f) : Evaluate(c.ease, f);
}

struct Where {
    long long run;  // index of the run the position falls in
    double u;       // time inside that run, 0..length
    bool done;
};

// The very end belongs to the last run: with len 2 and 3 loops, e = 4 gives run 2 at u = 0, but e
// = 6 gives run 2 at u = 2 and done.
Where Locate(double e, double len, int loops) {
    if (loops >= 0 && (len <= 0 || e >= len * loops)) return {std::max(loops, 1) - 1, std::max(len, 0.0), true};
    if (len <= 0) return {0, 0, false};  // endless and instant: sits at its end
    e = std::max(e, 0.0);
    const auto run = static_cast<long long>(std::floor(e / len));
    return {run, std::min(e - static_cast<double>(run) * len, len), false};
}

bool Backward(const Core& c, long long run) { return c.loopType == LoopType::Yoyo && (run & 1); }

// Yoyo mirrors the time before easing, so the way back retraces the same curve. Incremental with 3
// loops, in run 2 with runs = 1, gives k = 1 * 3 + 2 = 5.
void ApplyValue(Core& c, double frac, long long run, int runs) {
    if (!c.driver) return;
    const double t = Backward(c, run) ? 1 - frac : frac;
    double k = static_cast<double>(runs) * NetRuns(c);
    if (c.loopType == LoopType::Incremental) k += static_cast<double>(run);
    c.driver->Apply(EaseAt(c, t), static_cast<float>(k));
}

int ChildRuns(const Core& s, long long run, int runs) {
    long long k = static_cast<long long>(runs) * NetRuns(s);
    if (s.loopType == LoopType::Incremental) k += run;
    return static_cast<int>(k);
}

double HeadAt(const Core& s, long long run, double u) {
    const double len = s.RunLength();
    if (len <= 0) return 0;
    if (!s.curve && s.ease == Ease::Linear) return Backward(s, run) ? len - u : u;  // exact, no float round trip
    const double f = u / len;
    return len * EaseAt(s, Backward(s, run) ? 1 - f : f);
}

void RewindChildren(Core& s, int childRuns) {
    // Last to first: when several tweens drive the same value, the earliest writes last and its
    // start value remains.
    for (auto it = s.entries.rbegin(); it != s.entries.rend(); ++it) {
        if (!it->child || !it->touched) continue;
        Rewind(*it->child, childRuns);
        it->local = 0;
        it->touched = false;
    }
}

// Moves the play head of one run of a sequence from where it is to `to`, putting every
// nested tween it passes at its time and firing the callbacks it passes.
void MoveHead(Core& s, double to, int childRuns) {
    const Guard g(s);
    const double from = s.head;
    // The head counts the delay but entry times do not, so cTo is negative during the delay.
    const double cFrom = from - s.delay, cTo = to - s.delay;
    const bool first = s.atLoopStart;
    s.atLoopStart = false;
    if (to >= from) {
        for (auto& e : s.entries) {
            if (e.callback) {
                // A callback exactly where the head stood has already fired. Only at the start of
                // a run is that edge included, or one at 0 would be missed.
                if ((first ? e.at >= cFrom : e.at > cFrom) && e.at <= cTo) {
                    Fire(s, e.callback);
                    if (g.Halted()) return;
                }
                continue;
            }
            // An entry not yet reached is left alone, so its tween captures the start value that
            // earlier tweens leave behind.
            if (!e.touched && cTo < e.at) continue;
            // A jump past the entry puts its tween at the end: at = 2, len = 3 and cTo = 10 give
            // 3.
            const double target = std::clamp(cTo - e.at, 0.0, e.len);
            if (e.touched && target == e.local) continue;
            // Marked before Goto, because a callback in there may rewind this sequence and
            // RewindChildren skips untouched entries.
            e.touched = true;
            e.local = target;
            Goto(*e.child, target, childRuns);
            if (g.Halted()) return;
        }
    } else {
        for (auto it = s.entries.rbegin(); it != s.entries.rend(); ++it) {
            auto& e = *it;
            if (e.callback) {
                // The edges are swapped for the way back: a callback at the turning point does not
                // fire twice, and one at 0 fires on arrival.
                if (e.at >= cTo && e.at < cFrom) {
                    Fire(s, e.callback);
                    if (g.Halted()) return;
                }
                continue;
            }
            if (!e.touched) continue;
            const double target = std::clamp(cTo - e.at, 0.0, e.len);
            if (target == e.local) continue;
            e.local = target;
            Goto(*e.child, target, childRuns);
            if (g.Halted()) return;
        }
    }
    // A halted move returns before this, so it cannot overwrite the head set by a restart.
    s.head = to;
}

void Finish(Core& c, bool done, long long run, int loops) {
    const Guard g(c);
    const long long now = done ? loops : run;
    // Going backwards lowers the count silently; steps passed again later fire again.
    if (now < c.completedLoops) c.completedLoops = static_cast<int>(now);
    while (c.completedLoops < now) {
        ++c.completedLoops;
        Fire(c, c.onStepComplete);
        if (g.Halted()) return;
    }
    if (done && !c.complete) {
        c.complete = true;
        Fire(c, c.onComplete);
    } else if (!done) {
        c.complete = false;
    }
}

void GotoValue(Core& c, double pos, int runs) {
    const Guard g(c);
    if (pos < c.delay) {
        // Moving back into the delay shows the start value, provided one was captured.
        if (c.started) {
            ApplyValue(c, 0, 0, runs);
            Fire(c, c.onUpdate);
            if (g.Halted()) return;
        }
        c.pos = pos;
        c.completedLoops = 0;
        c.complete = false;
        return;
    }
    // OnStart comes before Capture, so a value it sets becomes the start value.
    if (!c.startFired) {
        c.startFired = true;
        Fire(c, c.onStart);
        if (g.Halted()) return;
    }
    if (!c.started) {
        c.started = true;
        if (c.driver) c.driver->Capture();
    }
    const int loops = EffectiveLoops(c);
    const Where w = Locate(pos - c.delay, c.duration, loops);
    // A zero duration has no fraction to compute and goes straight to the end value.
    ApplyValue(c, c.duration > 0 ? w.u / c.duration : 1.0, w.run, runs);
    c.pos = pos;
    Fire(c, c.onUpdate);
    if (g.Halted()) return;
    Finish(c, w.done, w.run, loops);
}

void GotoSequence(Core& s, double pos, int runs) {
    const Guard g(s);
    if (!s.started) {
        s.started = true;
        s.locked = true;
        // Stable, so entries at the same time keep their order and their callbacks fire in it.
        std::stable_sort(s.entries.begin(), s.entries.end(),
                         [](const Entry& a, const Entry& b) { return a.at < b.at; });
    }
    if (!s.startFired) {
        s.startFired = true;
        Fire(s, s.onStart);
        if (g.Halted()) return;
    }
    const int loops = EffectiveLoops(s);
    const Where w = Locate(pos, s.RunLength(), loops);
    // Runs are not undone one by one: going from run 3 to run 1 rewinds everything, then the loop
    // below replays run 0 in full.
    if (w.run < s.curLoop) Rewind(s, runs);  // back across runs (a parent going backwards)
    while (s.curLoop < w.run) {
        MoveHead(s, HeadAt(s, s.curLoop, s.RunLength()), ChildRuns(s, s.curLoop, runs));
        if (g.Halted()) return;
        ++s.completedLoops;
        Fire(s, s.onStepComplete);
        if (g.Halted()) return;
        ++s.curLoop;
        // A Yoyo turns round where its head is. The other types begin again at 0, with Incremental
        // passing one more finished run to the children.
        if (s.loopType != LoopType::Yoyo) {
            RewindChildren(s, ChildRuns(s, s.curLoop, runs));
            if (g.Halted()) return;
            s.head = 0;
            s.atLoopStart = true;
        }
    }
    MoveHead(s, HeadAt(s, w.run, w.u), ChildRuns(s, w.run, runs));
    if (g.Halted()) return;
    s.pos = pos;
    Fire(s, s.onUpdate);
    if (g.Halted()) return;
    Finish(s, w.done, w.run, loops);
}

}  // namespace

double Core::TotalLength() const {
    const int n = EffectiveLoops(*this);
    if (n < 0) return -1;
    // A sequence repeats its delay in each run, a value tween waits once: delay 1, duration 2 and
    // 3 loops give 9 and 7.
    return (isSequence ? 0 : delay) + RunLength() * n;
}

int EffectiveLoops(const Core& c) { return c.parent && c.loops < 0 ? 1 : c.loops; }

int NetRuns(const Core& c) {
    const int n = std::max(EffectiveLoops(c), 1);
    switch (c.loopType) {
        case LoopType::Restart: return 1;
        // An even number of Yoyo runs ends where it began and leaves no change: 2 gives 0, 3 gives
        // 1.
        case LoopType::Yoyo: return n % 2;
        case LoopType::Incremental: return n;
    }
    return 1;
}

bool Dead(const Core& c) {
    for (const Core* p = &c; p; p = p->parent)
        if (p->killed || (p->hasLink && !p->link)) return true;
    return false;
}

void Fire(Core& c, const std::function<void()>& fn) {
    if (!fn || Dead(c)) return;
    auto copy = fn;  // the callback may replace itself
    copy();
}

void Goto(Core& c, double pos, int runs) {
    if (Dead(c)) return;
    if (c.hasLink && !c.link) return;  // its target died: it plays no more, silently
    if (c.isSequence)
        GotoSequence(c, pos, runs);
    else
        GotoValue(c, pos, runs);
}

// The started and startFired flags stay set, so the captured start value is reused and OnStart is
// not called again. A value tween that never started has nothing captured and writes nothing.
void Rewind(Core& c, int runs) {
    if (c.isSequence) {
        RewindChildren(c, ChildRuns(c, 0, runs));
        c.curLoop = 0;
        c.head = 0;
        c.atLoopStart = true;
    } else if (c.started && !(c.hasLink && !c.link)) {
        ApplyValue(c, 0, 0, runs);
        Fire(c, c.onUpdate);
    }
    c.pos = 0;
    c.completedLoops = 0;
    c.complete = false;
}

}  // namespace eng::tween_detail
