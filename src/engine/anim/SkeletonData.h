// SkeletonData: the shared, read-only description of a skeleton, loaded from our own
// small JSON format (content/anim/*.skeleton.json). Many Skeleton instances share one.
//
//     auto data = eng::Assets::Load<eng::SkeletonData>("anim/flower.skeleton.json");
//     if (!data) return;                       // one error line naming the file was logged
//     eng::Skeleton skeleton(data);            // Skeleton.h: the pose of one instance
//
// File format (lengths in authoring units, multiplied by "scale" when loaded):
//   { "scale": 0.01,
//     "atlas": { "image": "art/flower_atlas.png", "width": 256, "height": 256 },
//     "bones": [ { "name": "root" },
//                { "name": "stem", "parent": "root", "x": 0, "y": 10, "rotation": 90,
//                  "scaleX": 1, "scaleY": 1 } ],
//     "slots": [ { "name": "stem", "bone": "stem", "attachment": "stem", "color": [1,1,1,1],
//                  "attachments": {
//                    "stem": { "type": "region", "region": [0, 0, 32, 128],
//                              "x": 0, "y": 64, "rotation": 0, "width": 32, "height": 128 },
//                    "leaf": { "type": "mesh",
//                              "vertices": [ { "pos": [0, 0], "uv": [40, 0],
//                                              "weights": [["stem", 0.7], ["root", 0.3]] } ],
//                              "triangles": [0, 1, 2] } } } ],
//     "animations": { "idle": { "duration": 2,
//         "bones": { "stem": { "rotate":    [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 10 } ],
//                              "translate": [ { "time": 0, "x": 0, "y": 0, "curve": "stepped" } ],
//                              "scale":     [ { "time": 0, "x": 1, "y": 1 } ] } },
//         "slots": { "stem": { "color": [ { "time": 0, "color": [1, 1, 1, 1] } ],
//                              "attachment": [ { "time": 0.5, "name": "leaf" } ] } } } } }
//
// Conventions (the traps):
// - Bones must list their parent before themselves; the first bone is the root.
// - Rotations are degrees, counter-clockwise, y up. Keyed values are relative to the setup
//   pose: rotate and translate keys are added to it, scale keys multiply it.
// - Keys interpolate linearly to the next key unless a key says "curve": "stepped".
//   Attachment keys are always stepped; "name": null hides the slot.
// - Atlas rectangles and mesh "uv" are in atlas pixels with y down (as drawn in the SVG).
// - Region "x", "y" place the region's centre in its bone's space; "width" and "height"
//   default to the region's pixel size. Mesh "pos" is in skeleton space at the setup pose;
//   a vertex without "weights" follows its slot's bone.
// - Slots are drawn in list order, the first one at the back.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Types.h"

namespace eng {

// 2D affine transform: [a b x; c d y]. Maps local (u, v) to (a u + b v + x, c u + d v + y).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + x, c * p.x + d * p.y + y}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const;  // this applied after o
    Affine2 Inverse() const;
    // Translation * rotation (degrees) * scale.
    static Affine2 FromTRS(float tx, float ty, float degrees, float sx, float sy);
};

struct BoneData {
    std::string name;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct MeshVertexData {
    Vec2 uv{0};
    // Offsets in each bone's setup-pose space and their weights (sum 1).
    std::vector<int> bones;
    std::vector<Vec2> offsets;
    std::vector<float> weights;
};

struct AttachmentData {
    enum class Type { Region, Mesh };
    std::string name;
    Type type = Type::Region;
    // Region: four corners in bone space, counter-clockwise from bottom-left, and uvs.
    std::array<Vec2, 4> corners{};
    std::array<Vec2, 4> cornerUvs{};
    // Mesh.
    std::vector<MeshVertexData> vertices;
    std::vector<int> triangles;
};

struct SlotData {
    std::string name;
    int bone = 0;
    Rgba color{1, 1, 1, 1};
    int setupAttachment = -1;  // index into attachments, -1 = nothing shown
    std::vector<AttachmentData> attachments;
    int FindAttachment(const std::string& attachmentName) const;
};

enum class BoneProperty { Translate, Rotate, Scale };

struct BoneTimeline {
    int bone = 0;
    BoneProperty property = BoneProperty::Rotate;
    std::vector<float> times;
    std::vector<Vec2> values;  // rotate keeps its angle in x
    std::vector<uint8_t> stepped;
};

struct SlotColorTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<Rgba> values;
    std::vector<uint8_t> stepped;
};

struct SlotAttachmentTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<int> attachments;  // -1 hides
};

class Skeleton;

struct Animation {
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> boneTimelines;
    std::vector<SlotColorTimeline> colorTimelines;
    std::vector<SlotAttachmentTimeline> attachmentTimelines;

    // Poses `skeleton` at `time` seconds (wrapped when looping, else held at the end),
    // blending from its current pose by `alpha` (1 = replace).
    void Apply(Skeleton& skeleton, float time, bool loop, float alpha = 1.0f) const;
};

struct SkeletonData {
    std::string path;        // file it came from, for messages
    std::string atlasImage;  // content path of the atlas PNG
    Vec2i atlasSize{1, 1};
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<Animation> animations;

    int FindBone(const std::string& name) const;
    int FindSlot(const std::string& name) const;
    const Animation* FindAnimation(const std::string& name) const;

    // Reads and checks a file. On any problem: one error line naming the file and the
    // faulty entry, and null; with `err` the line goes there instead of the log. `path`
    // is a file path; content goes through Assets (which caches).
    static std::shared_ptr<const SkeletonData> Load(const std::string& path, std::string* err = nullptr);
    // The same from text; `path` names the source in messages.
    static std::shared_ptr<const SkeletonData> Parse(const std::string& text, const std::string& path,
                                                     std::string* err = nullptr);
};

}  // namespace eng
