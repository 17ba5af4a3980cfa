/*
 * Runs a queue of animations on each track and reports their start, completion and end. tracks_
 * holds the head of each chain, and next_ links the entries waiting behind it. Update moves the
 * heads forward and replaces them when their successors are due, while Apply poses a skeleton from
 * the started heads in track order. State changes append to the shared events_ list, and Deliver
 * later runs the callbacks from it. The delivering_ flag makes calls from inside a callback add to
 * that list instead of starting a second delivery.
 */
#include "engine/anim/AnimationState.h"

#include "engine/anim/Skeleton.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
// Tracks come from content; a typo like 1000 should not allocate a thousand tracks.
constexpr int kMaxTracks = 16;
}  // namespace

float TrackEntry::AnimationTime() const {
    const float d = animation->duration;
    if (loop && d > 0) return std::fmod(trackTime, d);
    return std::min(trackTime, d);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

const Animation* AnimationState::Find(const std::string& name) const {
    const Animation* a = data_ ? data_->FindAnimation(name) : nullptr;
    if (!a) Log::Error("skeleton data ", data_ ? data_->path : std::string("(none)"), ": no animation \"", name, "\"");
    return a;
}

// The caller must have ruled out negative tracks. Growing fills the gap with null entries and
// invalidates references returned earlier, so don't keep one across another call.
std::shared_ptr<TrackEntry>& AnimationState::Track(int track) {
    if (track >= static_cast<int>(tracks_.size())) tracks_.resize(static_cast<size_t>(track) + 1);
    return tracks_[static_cast<size_t>(track)];
}

// Ends the head and everything queued behind it, so an entry that never started gets an End
// without a Start. The ended_ check keeps End to one per entry.
void AnimationState::EndChain(std::shared_ptr<TrackEntry> entry) {
    for (; entry; entry = entry->next_) {
        if (entry->ended_) continue;
        entry->ended_ = true;
        events_.push_back({EventType::End, entry});
    }
}

void AnimationState::Start(const std::shared_ptr<TrackEntry>& entry, float time) {
    entry->started_ = true;
    entry->trackTime = time;
    events_.push_back({EventType::Start, entry});
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, const std::string& name, bool loop) {
    if (track < 0 || track >= kMaxTracks) {
        Log::Error("animation track ", track, " is out of range (0..", kMaxTracks - 1, ")");
        return nullptr;
    }
    // The lookup comes before the track is touched, so an unknown name leaves the current
    // animation playing.
    const Animation* anim = Find(name);
    if (!anim) return nullptr;
    auto& slot = Track(track);
    EndChain(slot);
    auto entry = std::make_shared<TrackEntry>();
    entry->animation = anim;
    entry->trackIndex = track;
    entry->loop = loop;
    slot = entry;
    Start(entry, 0);
    // Outside a delivery, the callbacks for the old chain's End and the new Start run before the
    // handle is returned.
    if (!delivering_) Deliver();
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::AddAnimation(int track, const std::string& name, bool loop, float delay) {
    if (track < 0 || track >= kMaxTracks) {
        Log::Error("animation track ", track, " is out of range (0..", kMaxTracks - 1, ")");
        return nullptr;
    }
    const Animation* anim = Find(name);
    if (!anim) return nullptr;
    auto entry = std::make_shared<TrackEntry>();
    entry->animation = anim;
    entry->trackIndex = track;
    entry->loop = loop;
    entry->delay = delay;
    auto& slot = Track(track);
    if (!slot) {
        slot = entry;
        // On an empty track the entry becomes the head at once, and Advance counts delayLeft_
        // down. A zero or negative delay starts it immediately at time 0.
        entry->delayLeft_ = delay;
        if (delay <= 0) Start(entry, 0);
        if (!delivering_) Deliver();
        return entry;
    }
    TrackEntry* last = slot.get();
    while (last->next_) last = last->next_.get();
    // Queued behind an entry that already played past its end: count from now, so the
    // new entry does not start halfway through.
    if (last == slot.get() && last->started_) entry->notBefore_ = last->trackTime;
    last->next_ = entry;
    return entry;
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return;
    EndChain(tracks_[static_cast<size_t>(track)]);
    tracks_[static_cast<size_t>(track)].reset();
    if (!delivering_) Deliver();
}

void AnimationState::ClearTracks() {
    for (auto& t : tracks_) EndChain(t);
    tracks_.clear();
    if (!delivering_) Deliver();
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[static_cast<size_t>(track)];
}

// Moves one track forward, passing through several entries if the step is long enough. The local
// shared_ptr keeps the current entry alive while tracks_ is switched to its successor.
void AnimationState::Advance(int track, float dt) {
    std::shared_ptr<TrackEntry> e = tracks_[static_cast<size_t>(track)];
    while (e) {
        float before = e->trackTime;
        if (!e->started_) {
            e->delayLeft_ -= dt;
            if (e->delayLeft_ > 0) return;
            // The overshoot becomes play time: 0.1 s of delay left and a 0.25 s step start the
            // entry at 0.15 s times its timeScale.
            Start(e, -e->delayLeft_ * e->timeScale);
            before = 0;
        } else {
            e->trackTime += dt * e->timeScale;
        }
        const float dur = e->duration();
        bool completed = false;
        // A loop completes when the count of whole durations rises: with dur 2, going from 1.5 to
        // 2.5 lifts the floor from 0 to 1. Otherwise, crossing dur completes the entry. The before
        // == 0 case serves zero-length animations, and completedOnce_ stops them from reporting
        // again while their time stays at 0.
        if (dur > 0 && e->loop)
            completed = std::floor(before / dur) < std::floor(e->trackTime / dur);
        else
            completed = before < dur ? e->trackTime >= dur : (before == 0 && !e->completedOnce_);
        if (completed) {
            e->completedOnce_ = true;
            events_.push_back({EventType::Complete, e});
        }

        const std::shared_ptr<TrackEntry> n = e->next_;
        if (!n) return;
        // With dur 2 and delay 0.5, an entry queued at track time 5 is due at max(2, 5) + 0.5 =
        // 5.5; queued at time 1, it is due at 2.5.
        const float switchAt = std::max(0.0f, std::max(dur, n->notBefore_) + n->delay);
        if (e->trackTime < switchAt) return;
        // Leftover time of this frame, in seconds, goes to the successor.
        dt = e->timeScale > 0 ? (e->trackTime - switchAt) / e->timeScale : 0.0f;
        e->ended_ = true;
        events_.push_back({EventType::End, e});
        // Cuts the link so that a caller still holding the ended entry doesn't keep its successors
        // alive through it.
        e->next_.reset();
        tracks_[static_cast<size_t>(track)] = n;
        Start(n, 0);
        e = n;
        e->trackTime = 0;
        // The successor's own advance happens in the next loop pass (it is started).
    }
}

void AnimationState::Update(float dt) {
    // When a callback calls Update, outer is false and the Deliver already running picks up the
    // new events.
    const bool outer = !delivering_;
    delivering_ = true;  // callbacks raised by bookkeeping wait for Deliver
    dt *= timeScale;
    for (int t = 0; t < static_cast<int>(tracks_.size()); ++t)
        if (tracks_[static_cast<size_t>(t)]) Advance(t, dt);
    if (outer) {
        delivering_ = false;
        Deliver();
    }
}

void AnimationState::Deliver() {
    delivering_ = true;
    // Callbacks may queue more events (SetAnimation in onComplete); the index loop sees them.
    for (size_t i = 0; i < events_.size(); ++i) {
        // Copied because a callback may append to events_ and reallocate it. The copy also keeps
        // the entry alive while its callbacks run, the entry's own first and then the state's.
        Event ev = events_[i];
        TrackEntry& e = *ev.entry;
        const TrackEntry::Callback* own = nullptr;
        const TrackEntry::Callback* all = nullptr;
        switch (ev.type) {
            case EventType::Start:
                own = &e.onStart;
                all = &onStart;
                break;
            case EventType::Complete:
                own = &e.onComplete;
                all = &onComplete;
                break;
            case EventType::End:
                own = &e.onEnd;
                all = &onEnd;
                break;
        }
        if (*own) {
            auto fn = *own;  // the callback may replace itself
            fn(e);
        }
        if (*all) {
            auto fn = *all;
            fn(e);
        }
    }
    // Cleared only after the loop, since i must stay valid while callbacks append.
    events_.clear();
    delivering_ = false;
}

bool AnimationState::Apply(Skeleton& skeleton) const {
    bool any = false;
    for (const auto& e : tracks_) {
        // Heads still waiting for their delay are skipped, so they leave the pose alone. The raw
        // trackTime is passed on because Animation::Apply does the wrapping or clamping.
        if (!e || !e->started_ || e->ended_) continue;
        e->animation->Apply(skeleton, e->trackTime, e->loop, e->alpha);
        any = true;
    }
    return any;
}

}  // namespace eng
