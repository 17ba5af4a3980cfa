// AnimationState: what a skeleton plays over time, on numbered tracks.
//
//     eng::AnimationState state(data);
//     state.SetAnimation(0, "hint", false);          // replaces track 0 now
//     state.AddAnimation(0, "idle", true, 0.5f);     // queued after it
//     each frame: state.Update(dt); skeleton.SetToSetupPose(); state.Apply(skeleton);
//
// Tracks apply in index order, so a higher track overrides the bones it keys.
// Timing rules:
// - An entry queued behind another starts when the one before it has played through once
//   (its animation's duration, measured in its own track time) plus `delay` seconds; a
//   negative delay starts it that much earlier. Behind a looping entry this means after
//   its first loop plus `delay`. On an empty track, or behind an entry that has already
//   played through, the delay counts from the moment of queuing.
//   Time left over in the frame of the switch goes to the new entry, so no time is lost.
// - A non-looping entry that has played through holds its last pose until replaced.
// Events: each entry (and the state, for all entries) has onStart, onComplete (end of
// every play-through; once per loop) and onEnd (the entry will not be applied again:
// replaced, cleared, or left behind by its successor). Events are delivered after
// Update has finished its bookkeeping, so a callback may call SetAnimation safely.
// Entries are shared handles: holding one after it ended is safe, it is just inert.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"

namespace eng {

class Skeleton;

struct TrackEntry {
    using Callback = std::function<void(TrackEntry&)>;

    const Animation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    float delay = 0;      // as queued (see the timing rules)
    float trackTime = 0;  // seconds played, scaled by timeScale
    float timeScale = 1;
    float alpha = 1;  // blend over the tracks below
    Callback onStart, onComplete, onEnd;

    const std::string& name() const { return animation->name; }
    float duration() const { return animation->duration; }
    // Time inside the animation: wrapped when looping, held at the end otherwise.
    float AnimationTime() const;
    bool started() const { return started_; }
    bool ended() const { return ended_; }
    // True once it has played through at least once.
    bool IsComplete() const { return started_ && trackTime >= animation->duration; }
    std::shared_ptr<TrackEntry> next() const { return next_; }

private:
    friend class AnimationState;
    bool started_ = false;
    bool ended_ = false;
    bool completedOnce_ = false;
    float delayLeft_ = 0;  // only for an entry waiting on an empty track
    float notBefore_ = 0;  // predecessor's track time when this was queued behind it
    std::shared_ptr<TrackEntry> next_;
};

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    // Plays `name` on `track` from its start, dropping what the track played or had
    // queued. Unknown name: one error line (naming the skeleton file) and null.
    std::shared_ptr<TrackEntry> SetAnimation(int track, const std::string& name, bool loop);
    // Queues `name` after the last entry of `track` (see the timing rules).
    std::shared_ptr<TrackEntry> AddAnimation(int track, const std::string& name, bool loop, float delay);
    void ClearTrack(int track);
    void ClearTracks();
    // The entry playing (or waiting for its delay) on `track`, or null.
    std::shared_ptr<TrackEntry> GetCurrent(int track) const;
    int trackCount() const { return static_cast<int>(tracks_.size()); }

    // Advances every track by dt * timeScale seconds and then delivers events.
    void Update(float dt);
    // Poses the skeleton from every started entry; returns false when nothing applied.
    bool Apply(Skeleton& skeleton) const;

    float timeScale = 1;
    TrackEntry::Callback onStart, onComplete, onEnd;

private:
    enum class EventType { Start, Complete, End };
    struct Event {
        EventType type;
        std::shared_ptr<TrackEntry> entry;
    };
    const Animation* Find(const std::string& name) const;
    std::shared_ptr<TrackEntry>& Track(int track);
    void EndChain(std::shared_ptr<TrackEntry> entry);
    void Start(const std::shared_ptr<TrackEntry>& entry, float time);
    void Advance(int track, float dt);
    void Deliver();

    std::shared_ptr<const SkeletonData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    std::vector<Event> events_;
    bool delivering_ = false;
};

}  // namespace eng
