// Internal to the tween folder: the state of one tween or sequence and the functions that
// move it. Not for use outside src/engine/tween.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace eng::tween_detail {

struct Entry {
    double at = 0;
    double len = 0;
    std::shared_ptr<Core> child;     // a nested tween, or
    std::function<void()> callback;  // a callback at `at`
    double local = 0;                // where the child was last put
    bool touched = false;            // the child has been put somewhere since the last rewind
};

struct Core {
    bool isSequence = false;
    std::unique_ptr<Driver> driver;  // value tweens; null for waits and sequences
    double duration = 0;             // one run; for sequences the content length
    double delay = 0;
    int loops = 1;  // -1 endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    std::optional<AnimationCurve> curve;
    bool unscaled = false;
    bool autoKill = true;
    bool hasLink = false;
    Ref<Object> link;
    std::function<void()> onStart, onPlay, onUpdate, onStepComplete, onComplete, onKill;

    // Sequence layout.
    std::vector<Entry> entries;
    double lastAt = 0;  // where Join puts the next tween
    bool locked = false;

    // State.
    Core* parent = nullptr;
    double pos = 0;           // from the beginning of the whole life, delay included
    bool started = false;     // start value captured (value tweens) / layout sorted (sequences)
    bool startFired = false;  // OnStart called
    bool playing = true;
    bool playAnnounced = false;
    bool complete = false;
    bool killed = false;
    int gen = 0;  // bumped by Restart and Complete, so a move interrupted by one stops
    // Position = basePos + clock now - stamp: exact against the clocks, no summed deltas.
    double basePos = 0, stampGame = 0, stampReal = 0;
    int completedLoops = 0;
    // Sequence play head.
    int curLoop = 0;
    double head = 0;
    bool atLoopStart = true;

    double RunLength() const { return isSequence ? delay + duration : duration; }
    // Length in a parent's timeline, or of a top-level life (-1: endless).
    double TotalLength() const;
};

// Nested tweens with endless loops play one run.
int EffectiveLoops(const Core& c);
// How many whole runs of change one full life of `c` leaves behind (Incremental parents).
int NetRuns(const Core& c);
bool Dead(const Core& c);  // killed or its owner died, itself or a sequence around it
void Goto(Core& c, double pos, int runs);
void Rewind(Core& c, int runs);
void Fire(Core& c, const std::function<void()>& fn);

}  // namespace eng::tween_detail
