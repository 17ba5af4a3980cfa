// UiDrawList: the UI layer's record of one frame's polygons into the screen, so the frame
// renderer can redraw only where the UI changed (FrameRenderer's recorded passes).
//
//     eng::UiDrawList list;
//     { eng::UiDrawList::Recording rec(list, target);  eng::Canvas::RenderAll(target); }
//     list.Compare(target, damage);      // adds where this frame differs from the last
//     list.Draw(target, &damage.rects());
// While a Recording is open, uidraw::Polygon into that target is kept instead of drawn:
// its points, texture (identity, size, filter and pixel version), colour and clip.
// Polygons are paired in order with last frame's equal ones (Damage::MatchInOrder); an
// unpaired one damages its box. Draw blends them in order, only inside the rectangles.
// Traps: a recorded polygon points at its texture, which must live until Draw (the
// frame renderer draws before any game code runs again).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gfx/Texture.h"
#include "engine/math/Types.h"

namespace eng {

class Damage;
class RenderTexture;

class UiDrawList {
public:
    class Recording {
    public:
        Recording(UiDrawList& list, RenderTexture& target);
        ~Recording();
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;
    };
    static UiDrawList* RecordingInto(const RenderTexture* target);

    void Add(const std::vector<Vec2>& pixels, const std::vector<Vec2>& uv, const Texture* tex, const Rgba& color,
             const Rect* clip);
    size_t size() const { return polys_.size(); }

    // `before`: the frame's damage from what is drawn before the list (null: unknown).
    void Compare(const RenderTexture& target, Damage& damage, const Damage* before = nullptr);
    // Whether one of this frame's polygons paints every texel of the target with a colour
    // that does not depend on what lay below (alpha exactly 1: a plain colour, or a texture
    // whose texels are all opaque), so nothing drawn before the list can show.
    // Known after Compare, which then leaves out the changes below that polygon.
    bool HidesBelow() const { return cover_ >= 0; }
    // Before a Draw with `region`, when what the scene and earlier passes put there need
    // not be drawn: under an opaque cover (HidesBelow) nothing of it shows; below a polygon
    // that covers the whole target (a fading cover, a dimmed background) a copy of what lay
    // there, kept from the last frames, is put back now, and `redraw` says where that
    // changed and must be drawn before Draw. False: draw everything as usual.
    bool RestoreBelow(RenderTexture& target, const std::vector<IntRect>& region, std::vector<IntRect>& redraw);
    // Null region: everything, everywhere.
    void Draw(RenderTexture& target, const std::vector<IntRect>* region);

private:
    struct Poly {
        size_t from = 0, count = 0;  // points: pixels, then as many uvs
        const Texture* tex = nullptr;
        uint64_t texVersion = 0;
        int texW = 0, texH = 0, texFlags = 0;
        Rgba color{0};
        bool hasClip = false;
        Rect clip;
        IntRect box;
    };
    static bool Same(const Poly& a, const std::vector<Vec2>& pa, const Poly& b, const std::vector<Vec2>& pb);
    IntRect BoxOf(const Poly& p, const RenderTexture& target) const;

    bool Opaque(const Texture* tex, uint64_t version) const;
    int CoverIndex(const RenderTexture& target) const;  // the last polygon hiding all below, or -1
    bool CoversTarget(const Poly& p, float w, float h) const;
    int cover_ = -1;
    // What lay below polygon layer_ (the last one covering the whole target), kept while
    // there is one: valid for every texel once a whole draw has filled it.
    int layer_ = -1, keptLayer_ = -1;
    bool restorable_ = false, belowValid_ = false;
    enum class Replacing { No, Hidden, Restored };
    Replacing replacing_ = Replacing::No;  // what RestoreBelow promised the next Draw
    std::vector<IntRect> belowChanges_, redrawn_;
    std::vector<IntRect> stale_;  // below changes hidden under the cover, not drawn yet
    bool catchUp_ = false;        // this frame draws them, into the copy
    bool seed_ = false;           // the copy is to be taken from the frame on screen
    std::vector<uint8_t> shown_;  // what the screen shows there meanwhile
    std::vector<uint8_t> below_;

    std::vector<Poly> polys_, kept_;
    // The last texture found opaque or not (versions are never reused, so the pair is a key).
    mutable const Texture* opaqueTex_ = nullptr;
    mutable uint64_t opaqueVersion_ = 0;
    mutable bool opaque_ = false;
    std::vector<Vec2> points_, keptPoints_;
    int keptW_ = 0, keptH_ = 0;
    bool keptValid_ = false;
};

}  // namespace eng
