// Reading and checking skeleton files (format in SkeletonData.h).
#include <fstream>
#include <sstream>

#include "engine/anim/JsonReader.h"
#include "engine/anim/SkeletonData.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace eng {

using namespace json_reader;

namespace {

// Shared by the reading steps: the skeleton being filled, held by reference so that later steps
// can look up the bones and slots added earlier, and the factor for lengths, which ReadAll sets
// before it reads any bone.
struct Context {
    SkeletonData& data;
    float scale = 1;
};

// In a 256 by 128 atlas, pixel (64, 32) becomes (0.25, 0.75). The division means atlasSize has to
// be filled in before attachments are read.
Vec2 AtlasUv(const SkeletonData& d, Vec2 pixel) {
    // Atlas pixels are y down; texture coordinates have v = 0 at the bottom row.
    return {pixel.x / static_cast<float>(d.atlasSize.x), 1.0f - pixel.y / static_cast<float>(d.atlasSize.y)};
}

// `where` is the JSON path put in the error message. A failed lookup ends in Fail, so callers use
// the result as an index into d.bones without checking it again.
int BoneIndex(const SkeletonData& d, const std::string& name, const std::string& where) {
    const int i = d.FindBone(name);
    if (i < 0) Fail(where, "unknown bone \"" + name + "\"");
    return i;
}

// Appends bones in file order and looks parents up only among those already added, so a parent's
// index is always lower than its child's. SetupWorld relies on that order.
void ReadBones(Context& cx, const Json& root) {
    const Json& list = Array(Required(root, "bones", ""), "bones");
    if (list.empty()) Fail("bones", "a skeleton needs at least one bone");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = Sub("bones", i);
        const Json& j = Object(list[i], at);
        BoneData b;
        b.name = String(Required(j, "name", at), Sub(at, "name"));
        // Parents, slots and animations refer to bones by name, so a name must match one bone
        // only. The new bone is not in the list yet and cannot match itself.
        if (cx.data.FindBone(b.name) >= 0) Fail(at, "bone \"" + b.name + "\" listed twice");
        if (auto p = j.find("parent"); p != j.end()) {
            const std::string parent = String(*p, Sub(at, "parent"));
            // A bone naming itself or a later bone is not found here, which also rules out cycles.
            // For the first bone the list is still empty, so any parent it names is rejected and
            // it has to be the root.
            b.parent = cx.data.FindBone(parent);
            if (b.parent < 0) Fail(Sub(at, "parent"), "unknown bone \"" + parent + "\" (parents come first)");
        } else if (i > 0) {
            Fail(at, "only the first bone may have no parent");
        }
        // Only the offsets are lengths and take the file's scale: with scale 0.01, an x of 150
        // becomes 1.5. Rotation and bone scale are stored as given.
        b.x = NumberOr(j, "x", 0, at) * cx.scale;
        b.y = NumberOr(j, "y", 0, at) * cx.scale;
        b.rotation = NumberOr(j, "rotation", 0, at);
        b.scaleX = NumberOr(j, "scaleX", 1, at);
        b.scaleY = NumberOr(j, "scaleY", 1, at);
        cx.data.bones.push_back(b);
    }
}

// Setup-pose world transforms, needed to turn mesh positions into bone offsets.
std::vector<Affine2> SetupWorld(const SkeletonData& d) {
    // One forward pass is enough, because ReadBones guarantees that w[parent] is filled before a
    // child needs it.
    std::vector<Affine2> w(d.bones.size());
    for (size_t i = 0; i < d.bones.size(); ++i) {
        const BoneData& b = d.bones[i];
        const Affine2 local = Affine2::FromTRS(b.x, b.y, b.rotation, b.scaleX, b.scaleY);
        // The local transform applies first, then the parent's world transform. With no rotation
        // or scaling, a child at x 5 under a parent at x 10 ends up at x 15.
        w[i] = b.parent < 0 ? local : w[static_cast<size_t>(b.parent)] * local;
    }
    return w;
}

// Builds a textured rectangle: four corners already moved by the attachment's own x, y and
// rotation, each with its texture coordinate. No bone transform is applied here.
AttachmentData ReadRegion(Context& cx, const Json& j, const std::string& at) {
    AttachmentData a;
    a.type = AttachmentData::Type::Region;
    const Json& r = Required(j, "region", at);
    if (!r.is_array() || r.size() != 4) Fail(Sub(at, "region"), "expected [x, y, width, height]");
    float px[4];
    for (size_t k = 0; k < 4; ++k) px[k] = Number(r[k], Sub(Sub(at, "region"), k));
    // The size defaults to the atlas rectangle's pixel size, and either source goes through the
    // scale: a region 32 pixels wide with scale 0.01 is 0.32 wide.
    const float w = NumberOr(j, "width", px[2], at) * cx.scale;
    const float h = NumberOr(j, "height", px[3], at) * cx.scale;
    const Affine2 place = Affine2::FromTRS(NumberOr(j, "x", 0, at) * cx.scale, NumberOr(j, "y", 0, at) * cx.scale,
                                           NumberOr(j, "rotation", 0, at), 1, 1);
    // Corners run bottom-left, bottom-right, top-right, top-left, centred on the origin so that
    // the rotation in `place` turns the quad about its middle. `pix` must keep the same order.
    const Vec2 local[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    // Bottom of the quad shows the bottom (larger y) of the atlas rectangle.
    const Vec2 pix[4] = {
        {px[0], px[1] + px[3]}, {px[0] + px[2], px[1] + px[3]}, {px[0] + px[2], px[1]}, {px[0], px[1]}};
    // Corner k takes its texture coordinate from pix[k]. For region [10, 20, 30, 40] the
    // bottom-left corner shows pixel (10, 60) and the top-right one pixel (40, 20).
    for (int k = 0; k < 4; ++k) {
        a.corners[static_cast<size_t>(k)] = place.Apply(local[k]);
        a.cornerUvs[static_cast<size_t>(k)] = AtlasUv(cx.data, pix[k]);
    }
    return a;
}

// Vertex positions are given in skeleton space for the setup pose and stored as offsets from each
// influencing bone. `setup` must hold the SetupWorld result for the same bones; `slotBone` carries
// vertices that list no weights.
AttachmentData ReadMesh(Context& cx, const Json& j, const std::string& at, int slotBone,
                        const std::vector<Affine2>& setup) {
    AttachmentData a;
    a.type = AttachmentData::Type::Mesh;
    const std::string vat = Sub(at, "vertices");
    const Json& verts = Array(Required(j, "vertices", at), vat);
    if (verts.size() < 3) Fail(vat, "a mesh needs at least three vertices");
    for (size_t i = 0; i < verts.size(); ++i) {
        const std::string vt = Sub(vat, i);
        const Json& v = Object(verts[i], vt);
        // The position is scaled because the setup transforms were built from scaled bone offsets,
        // and both must be in the same units. The uv pair stays in atlas pixels, which AtlasUv
        // divides by the atlas size.
        const Vec2 pos = Pair(Required(v, "pos", vt), Sub(vt, "pos")) * cx.scale;
        MeshVertexData m;
        m.uv = AtlasUv(cx.data, Pair(Required(v, "uv", vt), Sub(vt, "uv")));
        if (auto w = v.find("weights"); w != v.end()) {
            const std::string wt = Sub(vt, "weights");
            // Called for its type check only; the code below goes on using `w`.
            Array(*w, wt);
            if (w->empty()) Fail(wt, "expected at least one [bone, weight]");
            float total = 0;
            for (size_t k = 0; k < w->size(); ++k) {
                const Json& e = (*w)[k];
                const std::string et = Sub(wt, k);
                if (!e.is_array() || e.size() != 2) Fail(et, "expected [bone, weight]");
                // bones, weights and offsets are parallel arrays: entry k of each describes the
                // same influence, so every branch has to append to bones and weights together.
                m.bones.push_back(BoneIndex(cx.data, String(e[0], Sub(et, 0)), Sub(et, 0)));
                const float weight = Number(e[1], Sub(et, 1));
                if (weight < 0) Fail(Sub(et, 1), "weights cannot be negative");
                m.weights.push_back(weight);
                total += weight;
            }
            // Negative weights were rejected above, so this catches a list made up of zeros before
            // the division below.
            if (total <= 0) Fail(wt, "weights add up to zero");
            // Weights need not add up to 1 in the file: 2, 1, 1 is stored as 0.5, 0.25, 0.25.
            for (float& x : m.weights) x /= total;
        } else {
            // Without "weights" the vertex follows the slot's bone rigidly.
            m.bones.push_back(slotBone);
            m.weights.push_back(1);
        }
        // The inverse setup transform gives the position as seen from the bone. For an unrotated,
        // unscaled bone at (10, 0), a vertex at (12, 3) gets the offset (2, 3); applying the
        // bone's setup transform to it gives (12, 3) again.
        for (int b : m.bones) m.offsets.push_back(setup[static_cast<size_t>(b)].Inverse().Apply(pos));
        a.vertices.push_back(std::move(m));
    }
    const std::string tat = Sub(at, "triangles");
    const Json& tris = Array(Required(j, "triangles", at), tat);
    // Emptiness needs its own test, since 0 is a multiple of three.
    if (tris.empty() || tris.size() % 3 != 0) Fail(tat, "expected a multiple of three indices");
    for (size_t i = 0; i < tris.size(); ++i) {
        if (!tris[i].is_number_integer()) Fail(Sub(tat, i), "expected a vertex index");
        const int idx = tris[i].get<int>();
        // At this point a.vertices has exactly verts.size() entries, so an accepted index is valid
        // there too.
        if (idx < 0 || idx >= static_cast<int>(verts.size())) Fail(Sub(tat, i), "vertex index out of range");
        a.triangles.push_back(idx);
    }
    return a;
}

// Slots are optional, but the bones must be complete before this runs: slot bones are resolved by
// name and meshes need the setup transforms.
void ReadSlots(Context& cx, const Json& root) {
    auto it = root.find("slots");
    if (it == root.end()) return;
    const Json& list = Array(*it, "slots");
    // Computed once for all meshes, as the bones no longer change.
    const std::vector<Affine2> setup = SetupWorld(cx.data);
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = Sub("slots", i);
        const Json& j = Object(list[i], at);
        SlotData s;
        s.name = String(Required(j, "name", at), Sub(at, "name"));
        if (cx.data.FindSlot(s.name) >= 0) Fail(at, "slot \"" + s.name + "\" listed twice");
        s.bone = BoneIndex(cx.data, String(Required(j, "bone", at), Sub(at, "bone")), Sub(at, "bone"));
        if (auto c = j.find("color"); c != j.end()) s.color = Color(*c, Sub(at, "color"));
        if (auto atts = j.find("attachments"); atts != j.end()) {
            const std::string aat = Sub(at, "attachments");
            Object(*atts, aat);
            for (auto e = atts->begin(); e != atts->end(); ++e) {
                const std::string et = Sub(aat, e.key());
                const Json& aj = Object(e.value(), et);
                const std::string type = StringOr(aj, "type", "region", et);
                AttachmentData a;
                if (type == "region")
                    a = ReadRegion(cx, aj, et);
                else if (type == "mesh")
                    a = ReadMesh(cx, aj, et, s.bone, setup);
                else
                    Fail(Sub(et, "type"), "expected \"region\" or \"mesh\", not \"" + type + "\"");
                // The name is the key in the "attachments" object; ReadRegion and ReadMesh leave
                // it unset. FindAttachment below can only match once it is stored.
                a.name = e.key();
                s.attachments.push_back(std::move(a));
            }
        }
        // Resolved after the attachments are read, because the stored value is an index into
        // s.attachments. A missing or null entry leaves the slot's default in place.
        if (auto a = j.find("attachment"); a != j.end() && !a->is_null()) {
            const std::string name = String(*a, Sub(at, "attachment"));
            s.setupAttachment = s.FindAttachment(name);
            if (s.setupAttachment < 0) Fail(Sub(at, "attachment"), "unknown attachment \"" + name + "\"");
        }
        cx.data.slots.push_back(std::move(s));
    }
}

// Reads the keys of one timeline: calls `value(key, where)` for each and checks order.
template <class F>
void ReadKeys(const Json& keys, const std::string& at, std::vector<float>& times, std::vector<uint8_t>* stepped,
              float& duration, F&& value) {
    // `times` must come in empty, as the order check compares with its last entry. `stepped` may
    // be null for timelines that have no curve, and then "curve" is not looked at.
    Array(keys, at);
    if (keys.empty()) Fail(at, "a timeline needs at least one key");
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::string kt = Sub(at, k);
        const Json& key = Object(keys[k], kt);
        const float t = NumberOr(key, "time", 0, kt);
        // Equal times are allowed, so 0, 0.5, 0.5 passes while 0.5, 0.25 fails. A key without
        // "time" counts as 0 and is therefore rejected after any later key.
        if (t < 0 || (!times.empty() && t < times.back())) Fail(Sub(kt, "time"), "key times must not go back");
        times.push_back(t);
        // Only ever raised, never reset, so one variable passed to several calls collects the
        // latest key of all their timelines.
        duration = std::max(duration, t);
        if (stepped) {
            const std::string curve = StringOr(key, "curve", "linear", kt);
            if (curve != "linear" && curve != "stepped")
                Fail(Sub(kt, "curve"), "expected \"linear\" or \"stepped\", not \"" + curve + "\"");
            stepped->push_back(curve == "stepped");
        }
        // Each callback has to append exactly one value per key to stay parallel with `times`.
        value(key, kt);
    }
}

// Turns bone, slot and attachment names into indices while reading, so the skeleton's bones and
// slots must already be in place. `lastKey` runs through all timelines to supply the default
// duration.
void ReadAnimation(Context& cx, Animation& anim, const Json& j, const std::string& at) {
    float lastKey = 0;
    if (auto bones = j.find("bones"); bones != j.end()) {
        const std::string bat = Sub(at, "bones");
        Object(*bones, bat);
        for (auto b = bones->begin(); b != bones->end(); ++b) {
            const std::string bt = Sub(bat, b.key());
            const int bone = BoneIndex(cx.data, b.key(), bt);
            Object(b.value(), bt);
            for (auto tl = b.value().begin(); tl != b.value().end(); ++tl) {
                const std::string tt = Sub(bt, tl.key());
                BoneTimeline t;
                t.bone = bone;
                if (tl.key() == "rotate")
                    t.property = BoneProperty::Rotate;
                else if (tl.key() == "translate")
                    t.property = BoneProperty::Translate;
                else if (tl.key() == "scale")
                    t.property = BoneProperty::Scale;
                else
                    Fail(tt, "expected \"rotate\", \"translate\" or \"scale\"");
                // What a key leaves out takes the neutral value: a scale key with only x = 2 gives
                // (2, 1), a translate key with only x = 2 gives (2, 0) before scaling.
                const float fallback = t.property == BoneProperty::Scale ? 1.0f : 0.0f;
                const float lengthScale = t.property == BoneProperty::Translate ? cx.scale : 1.0f;
                // The callback writes into `t` by reference, so `t` may be moved into the
                // animation only after ReadKeys returns. Rotation keeps its angle in the first
                // component and 0 in the second.
                ReadKeys(tl.value(), tt, t.times, &t.stepped, lastKey, [&](const Json& key, const std::string& kt) {
                    if (t.property == BoneProperty::Rotate)
                        t.values.push_back({NumberOr(key, "angle", 0, kt), 0});
                    else
                        t.values.push_back(Vec2(NumberOr(key, "x", fallback, kt), NumberOr(key, "y", fallback, kt)) *
                                           lengthScale);
                });
                anim.boneTimelines.push_back(std::move(t));
            }
        }
    }
    if (auto slots = j.find("slots"); slots != j.end()) {
        const std::string sat = Sub(at, "slots");
        Object(*slots, sat);
        for (auto s = slots->begin(); s != slots->end(); ++s) {
            const std::string st = Sub(sat, s.key());
            const int slot = cx.data.FindSlot(s.key());
            if (slot < 0) Fail(st, "unknown slot \"" + s.key() + "\"");
            // This reference stays valid because no slots are added while animations are read.
            const SlotData& sd = cx.data.slots[static_cast<size_t>(slot)];
            Object(s.value(), st);
            for (auto tl = s.value().begin(); tl != s.value().end(); ++tl) {
                const std::string tt = Sub(st, tl.key());
                if (tl.key() == "color") {
                    SlotColorTimeline t;
                    t.slot = slot;
                    ReadKeys(tl.value(), tt, t.times, &t.stepped, lastKey, [&](const Json& key, const std::string& kt) {
                        t.values.push_back(Color(Required(key, "color", kt), Sub(kt, "color")));
                    });
                    anim.colorTimelines.push_back(std::move(t));
                } else if (tl.key() == "attachment") {
                    SlotAttachmentTimeline t;
                    t.slot = slot;
                    ReadKeys(tl.value(), tt, t.times, nullptr, lastKey, [&](const Json& key, const std::string& kt) {
                        const Json& n = Required(key, "name", kt);
                        // An explicit null is stored as -1, meaning no attachment; leaving "name"
                        // out is an error. The return ends only this callback, and ReadKeys goes
                        // on to the next key.
                        if (n.is_null()) {
                            t.attachments.push_back(-1);
                            return;
                        }
                        const std::string name = String(n, Sub(kt, "name"));
                        const int a = sd.FindAttachment(name);
                        if (a < 0) Fail(Sub(kt, "name"), "unknown attachment \"" + name + "\"");
                        t.attachments.push_back(a);
                    });
                    anim.attachmentTimelines.push_back(std::move(t));
                } else {
                    Fail(tt, "expected \"color\" or \"attachment\"");
                }
            }
        }
    }
    // Without "duration" the animation ends at its latest key, for example 1.5 if that is the
    // highest time in any timeline. A given value replaces this, whether shorter or longer.
    anim.duration = NumberOr(j, "duration", lastKey, at);
    if (anim.duration < 0) Fail(Sub(at, "duration"), "cannot be negative");
}

// The order matters: bones need the scale, slots need the atlas size and the bones, and animations
// need both bones and slots.
void ReadAll(Context& cx, const Json& root) {
    Object(root, "");
    cx.scale = NumberOr(root, "scale", 1, "");
    if (cx.scale <= 0) Fail("scale", "must be positive");
    if (auto atlas = root.find("atlas"); atlas != root.end()) {
        Object(*atlas, "atlas");
        const std::string image = String(Required(*atlas, "image", "atlas"), "atlas.image");
        cx.data.atlasImage = image;
        // The casts drop fractions, and the check comes after them, so a width of 0.5 becomes 0
        // and is rejected.
        cx.data.atlasSize = {static_cast<int>(Number(Required(*atlas, "width", "atlas"), "atlas.width")),
                             static_cast<int>(Number(Required(*atlas, "height", "atlas"), "atlas.height"))};
        if (cx.data.atlasSize.x <= 0 || cx.data.atlasSize.y <= 0) Fail("atlas", "width and height must be positive");
    }
    ReadBones(cx, root);
    ReadSlots(cx, root);
    if (auto anims = root.find("animations"); anims != root.end()) {
        Object(*anims, "animations");
        for (auto a = anims->begin(); a != anims->end(); ++a) {
            Animation anim;
            anim.name = a.key();
            const std::string at = Sub("animations", a.key());
            ReadAnimation(cx, anim, Object(a.value(), at), at);
            cx.data.animations.push_back(std::move(anim));
        }
    }
}

}  // namespace

// Returns null on failure and passes the reason, with the path, to Report. A half-filled skeleton
// is never handed out.
std::shared_ptr<const SkeletonData> SkeletonData::Parse(const std::string& text, const std::string& path,
                                                        std::string* err) {
    auto data = std::make_shared<SkeletonData>();
    data->path = path;
    Json root;
    if (std::string why; !ParseJson(text, root, why)) {
        Report(err, Log::Concat("skeleton data ", path, ": not valid JSON: ", why));
        return nullptr;
    }
    // Errors raised at any depth of the reading end up here, which is why the readers return no
    // status of their own.
    try {
        Context cx{*data};
        ReadAll(cx, root);
    } catch (const std::exception& e) {
        Report(err, Log::Concat("skeleton data ", path, ": ", e.what()));
        return nullptr;
    }
    return data;
}

// Reads the whole file into memory and leaves the rest to Parse; `path` is also kept in the result
// and used in messages.
std::shared_ptr<const SkeletonData> SkeletonData::Load(const std::string& path, std::string* err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Report(err, Log::Concat("skeleton data ", path, ": cannot read the file"));
        return nullptr;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return Parse(s.str(), path, err);
}

}  // namespace eng
