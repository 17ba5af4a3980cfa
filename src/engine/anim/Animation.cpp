// Sampling timelines and posing a skeleton.
#include "engine/anim/Skeleton.h"

namespace eng {

namespace {

// Index of the last key at or before t (0 when t precedes every key) and the blend
// towards the following key.
struct KeySpan {
    // The defaults select the first key with no blend, which is what Locate returns for a time at
    // or before it.
    size_t index = 0;
    float blend = 0;
};

// Binary search over ascending key times; `times` must not be empty. Times outside the keys clamp
// to the first or last key. With times {0, 1, 3} and t = 2, lo ends at 1 and hi at 2, so blend =
// (2 - 1) / (3 - 1) = 0.5.
KeySpan Locate(const std::vector<float>& times, const std::vector<uint8_t>* stepped, float t) {
    KeySpan s;
    if (t <= times.front()) return s;
    const size_t last = times.size() - 1;
    if (t >= times[last]) {
        s.index = last;
        return s;
    }
    size_t lo = 0, hi = last;  // times[lo] <= t < times[hi]
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        (times[mid] <= t ? lo : hi) = mid;
    }
    s.index = lo;
    const bool step = stepped && (*stepped)[lo];
    const float span = times[hi] - times[lo];
    // A stepped key keeps blend at 0, so its value holds until the next key.
    s.blend = step || span <= 0 ? 0.0f : (t - times[lo]) / span;
    return s;
}

template <class V>
V Sample(const std::vector<V>& values, const KeySpan& s) {
    if (s.blend <= 0 || s.index + 1 >= values.size()) return values[s.index];
    return values[s.index] + (values[s.index + 1] - values[s.index]) * s.blend;
}

}  // namespace

void Animation::Apply(Skeleton& skeleton, float time, bool loop, float alpha) const {
    if (loop && duration > 0) {
        time = std::fmod(time, duration);
        // fmod keeps the sign of its input: with duration 2, time -0.5 stays -0.5 and becomes 1.5
        // here.
        if (time < 0) time += duration;
    } else {
        time = std::clamp(time, 0.0f, duration);
    }
    auto& bones = skeleton.bones();
    for (const BoneTimeline& tl : boneTimelines) {
        Bone& b = bones[static_cast<size_t>(tl.bone)];
        const Vec2 v = Sample(tl.values, Locate(tl.times, &tl.stepped, time));
        switch (tl.property) {
            // The target is the setup angle plus the key, approached from the current pose. Setup
            // 90, key 10, current 90 and alpha 0.5 give 95.
            case BoneProperty::Rotate: b.rotation = Lerp(b.rotation, b.data->rotation + v.x, alpha); break;
            case BoneProperty::Translate:
                b.x = Lerp(b.x, b.data->x + v.x, alpha);
                b.y = Lerp(b.y, b.data->y + v.y, alpha);
                break;
            case BoneProperty::Scale:
                b.scaleX = Lerp(b.scaleX, b.data->scaleX * v.x, alpha);
                b.scaleY = Lerp(b.scaleY, b.data->scaleY * v.y, alpha);
                break;
        }
    }
    auto& slots = skeleton.slots();
    for (const SlotColorTimeline& tl : colorTimelines) {
        Slot& s = slots[static_cast<size_t>(tl.slot)];
        const Rgba c = Sample(tl.values, Locate(tl.times, &tl.stepped, time));
        // Colour keys are absolute: unlike bone keys, they are not combined with the setup value.
        s.color = s.color + (c - s.color) * alpha;
    }
    // Attachments cannot blend; a half-faded track still switches them once it leads.
    if (alpha >= 0.5f)
        for (const SlotAttachmentTimeline& tl : attachmentTimelines) {
            // Locate returns index 0 before the first key, which would switch the attachment too
            // early, so the slot keeps what it has.
            if (time < tl.times.front()) continue;
            slots[static_cast<size_t>(tl.slot)].attachment = tl.attachments[Locate(tl.times, nullptr, time).index];
        }
}

}  // namespace eng
