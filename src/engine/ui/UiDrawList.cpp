#include "engine/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gfx/Damage.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/ui/UiDraw.h"

namespace eng {

namespace {
struct RecordingState {
    UiDrawList* list = nullptr;
    const RenderTexture* target = nullptr;
};
// One slot for all lists: recordings do not nest, since opening a second replaces the first and
// closing either empties it.
RecordingState gRecording;
}  // namespace

UiDrawList::Recording::Recording(UiDrawList& list, RenderTexture& target) {
    gRecording = {&list, &target};
    // Only the current frame's arrays are emptied; the kept ones stay for Compare.
    list.polys_.clear();
    list.points_.clear();
}

UiDrawList::Recording::~Recording() { gRecording = {}; }

UiDrawList* UiDrawList::RecordingInto(const RenderTexture* target) {
    // The idle slot holds a null target, so a null argument must be ruled out first.
    return target && gRecording.target == target ? gRecording.list : nullptr;
}

void UiDrawList::Add(const std::vector<Vec2>& pixels, const std::vector<Vec2>& uv, const Texture* tex,
                     const Rgba& color, const Rect* clip) {
    Poly p;
    p.from = points_.size();
    p.count = pixels.size();
    points_.insert(points_.end(), pixels.begin(), pixels.end());
    points_.insert(points_.end(), uv.begin(), uv.begin() + std::ptrdiff_t(pixels.size()));
    p.tex = tex;
    if (tex) {
        p.texVersion = tex->version();
        p.texW = tex->width();
        p.texH = tex->height();
        p.texFlags = int(tex->filterMode) | int(tex->format()) << 4 | int(tex->empty()) << 8;
    }
    p.color = color;
    p.hasClip = clip != nullptr;
    if (clip) p.clip = *clip;
    polys_.push_back(p);
}

bool UiDrawList::Same(const Poly& a, const std::vector<Vec2>& pa, const Poly& b, const std::vector<Vec2>& pb) {
    if (a.count != b.count || a.tex != b.tex || a.texVersion != b.texVersion || a.texW != b.texW || a.texH != b.texH ||
        a.texFlags != b.texFlags || a.hasClip != b.hasClip)
        return false;
    if (std::memcmp(&a.color, &b.color, sizeof(Rgba)) != 0) return false;
    if (a.hasClip && std::memcmp(&a.clip, &b.clip, sizeof(Rect)) != 0) return false;
    return std::memcmp(pa.data() + a.from, pb.data() + b.from, 2 * a.count * sizeof(Vec2)) == 0;
}

IntRect UiDrawList::BoxOf(const Poly& p, const RenderTexture& target) const {
    const IntRect all = target.fullRect();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = 0; i < p.count; ++i) {
        const Vec2 v = points_[p.from + i];
        if (!(std::abs(v.x) < 1e7f && std::abs(v.y) < 1e7f)) return all;
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
    }
    IntRect box{int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, int(std::ceil(x1)) + 1, int(std::ceil(y1)) + 1};
    if (p.hasClip) {
        const Rect& c = p.clip;
        if (std::abs(c.x) < 1e7f && std::abs(c.y) < 1e7f && std::abs(c.width) < 1e7f && std::abs(c.height) < 1e7f)
            box = box.Intersect({int(std::floor(c.xMin())) - 1, int(std::floor(c.yMin())) - 1,
                                 int(std::ceil(c.xMax())) + 1, int(std::ceil(c.yMax())) + 1});
    }
    return box.Intersect(all);
}

bool UiDrawList::Opaque(const Texture* tex, uint64_t version) const {
    if (!tex) return true;
    // Remembers one texture, so its texels are scanned again only when the pointer or version
    // changes.
    if (tex != opaqueTex_ || version != opaqueVersion_) {
        opaqueTex_ = tex;
        opaqueVersion_ = version;
        opaque_ = false;
        if (tex->format() == TextureFormat::RGBA8 && !tex->empty()) {
            const uint8_t* d = tex->data();
            const size_t n = size_t(tex->width()) * size_t(tex->height());
            uint8_t all = 255;
            for (size_t i = 0; i < n; ++i) all &= d[i * 4 + 3];
            opaque_ = all == 255;
        }
    }
    return opaque_;
}

bool UiDrawList::CoversTarget(const Poly& p, float w, float h) const {
    const Vec2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    if (p.hasClip && !(p.clip.xMin() <= 0 && p.clip.yMin() <= 0 && p.clip.xMax() >= w && p.clip.yMax() >= h))
        return false;
    // A triangle or a quad that turns one way (no bow-tie) is convex; holding the
    // target's four corners, it holds every texel centre, half a texel inside them.
    if (p.count != 3 && p.count != 4) return false;
    const Vec2* v = points_.data() + p.from;
    const auto cross = [](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    int sign = 0;
    for (size_t i = 0; i < p.count; ++i) {
        if (!(std::abs(v[i].x) < 1e6f && std::abs(v[i].y) < 1e6f)) return false;
        const float turn = cross(v[i], v[(i + 1) % p.count], v[(i + 2) % p.count]);
        if (turn == 0 || (sign != 0 && (turn > 0) != (sign > 0))) return false;
        sign = turn > 0 ? 1 : -1;
    }
    for (size_t i = 0; i < p.count; ++i)
        for (const Vec2& c : corners) {
            const float side = cross(v[i], v[(i + 1) % p.count], c);
            if (side != 0 && (side > 0) != (sign > 0)) return false;
        }
    return sign != 0;
}

int UiDrawList::CoverIndex(const RenderTexture& target) const {
    const float w = float(target.width()), h = float(target.height());
    for (size_t k = polys_.size(); k-- > 0;) {
        const Poly& p = polys_[k];
        // Alpha exactly 1 makes the blend replace the texel: s * 1 + d * 0.
        if (p.color.a != 1.0f || p.count < 3) continue;
        if (CoversTarget(p, w, h) && Opaque(p.tex, p.texVersion)) return int(k);
    }
    return -1;
}

namespace {
// Copies the rows of r between a target and a copy of the same size.
void CopyRect(const RenderTexture& t, const IntRect& r, const uint8_t* from, uint8_t* to) {
    const size_t stride = size_t(t.width()) * 4, at = size_t(r.xMin) * 4, n = size_t(r.width()) * 4;
    for (int y = r.yMin; y < r.yMax; ++y) std::memcpy(to + size_t(y) * stride + at, from + size_t(y) * stride + at, n);
}
}  // namespace

void UiDrawList::Compare(const RenderTexture& target, Damage& damage, const Damage* before) {
    const bool comparable = keptValid_ && keptW_ == target.width() && keptH_ == target.height();
    const int keptCover = cover_;
    cover_ = CoverIndex(target);
    keptLayer_ = layer_;
    layer_ = -1;
    for (size_t k = polys_.size(); k-- > 0 && layer_ < 0;)
        if (CoversTarget(polys_[k], float(target.width()), float(target.height()))) layer_ = int(k);
    // Where what lies below the layer changed: the scene and earlier passes, and the
    // polygons below it that are new or gone. Pairs must keep their side of the layer.
    Damage below(target.fullRect());
    if (before)
        for (const IntRect& r : before->rects()) below.Add(r);
    else
        below.AddAll();
    bool layered = comparable && layer_ >= 0 && keptLayer_ >= 0;
    // A layer new on top of last frame's polygons (a cover starting to fade in): the frame
    // on screen is then what lies below it, but where anything else changed.
    bool fresh = comparable && layer_ >= 0 && size_t(layer_) + 1 == polys_.size();
    Damage freshHoles(target.fullRect());
    if (comparable) {
        // A new or changed polygon below the cover cannot show. One dropped from below last
        // frame's cover cannot either when that very cover is still there.
        bool coverStays = false;
        std::vector<size_t> dropped;
        Damage::MatchInOrder(
            polys_.size(), kept_.size(),
            [&](size_t i, size_t j) { return Same(polys_[i], points_, kept_[j], keptPoints_); },
            [&](size_t i, size_t j) {
                polys_[i].box = kept_[j].box;
                if (int(i) == cover_ && int(j) == keptCover) coverStays = true;
                if ((int(i) < layer_) != (int(j) < keptLayer_)) layered = false;
                if (int(i) == layer_) fresh = false;
            },
            [&](size_t i) {
                polys_[i].box = BoxOf(polys_[i], target);
                if (int(i) >= cover_) damage.Add(polys_[i].box);
                if (int(i) < layer_) below.Add(polys_[i].box);
            },
            [&](size_t j) {
                dropped.push_back(j);
                if (int(j) < keptLayer_) below.Add(kept_[j].box);
                freshHoles.Add(kept_[j].box);
            });
        for (const size_t j : dropped)
            if (!coverStays || int(j) > keptCover) damage.Add(kept_[j].box);
    } else {
        for (Poly& p : polys_) p.box = BoxOf(p, target);
        damage.AddAll();
    }
    if (layer_ < 0 || !comparable || !layered) {
        belowValid_ = false;
        stale_.clear();
    }
    restorable_ = belowValid_ && layered;
    seed_ = !restorable_ && fresh;
    if (seed_) {
        for (const IntRect& r : freshHoles.rects()) below.Add(r);
        stale_.clear();
        restorable_ = true;
    }
    // Changes below an opaque cover are not drawn: the copy is stale there until they are,
    // in the first frame under the cover in which nothing below changes (so the frame that
    // made the change stays cheap) or when the cover lets them show.
    for (const IntRect& r : below.rects()) stale_.push_back(r);
    if (stale_.size() > Damage::kMaxRects) {  // many small changes: one box round them
        IntRect all;
        for (const IntRect& r : stale_) all = all.Union(r);
        stale_.assign(1, all);
    }
    // Only in a frame in which nothing shows a change: the screen keeps its bytes, which are
    // put back after drawing below instead of drawing the cover again.
    catchUp_ = restorable_ && cover_ >= 0 && below.empty() && damage.empty() && !stale_.empty();
    if (catchUp_)
        for (const IntRect& r : stale_) damage.Add(r);
    if (cover_ < 0 || catchUp_) {
        Damage merged(target.fullRect());
        for (const IntRect& r : stale_) merged.Add(r);
        belowChanges_ = merged.rects();
        stale_.clear();
    }
    if (layer_ < 0) {
        std::vector<uint8_t>().swap(below_);
        std::vector<uint8_t>().swap(shown_);
    }
    kept_ = polys_;
    keptPoints_ = points_;
    keptW_ = target.width();
    keptH_ = target.height();
    keptValid_ = true;
}

bool UiDrawList::RestoreBelow(RenderTexture& target, const std::vector<IntRect>& region, std::vector<IntRect>& redraw) {
    redraw.clear();
    replacing_ = Replacing::No;
    if (seed_) {
        // The frame on screen, kept by the caller, is the copy but where the holes are.
        below_.assign(target.data(), target.data() + target.byteSize());
        belowValid_ = true;
        seed_ = false;
    }
    if (cover_ >= 0 && !catchUp_) {
        replacing_ = Replacing::Hidden;
        return true;
    }
    if (!restorable_) return false;
    if (catchUp_) {
        shown_.clear();  // its memory stays while a layer does: no fresh pages each time
        for (const IntRect& r : belowChanges_) {
            const size_t n = size_t(r.width()) * 4, stride = size_t(target.width()) * 4;
            for (int y = r.yMin; y < r.yMax; ++y) {
                const uint8_t* row = target.data() + size_t(y) * stride + size_t(r.xMin) * 4;
                shown_.insert(shown_.end(), row, row + n);
            }
        }
    }
    if (cover_ < 0)
        for (const IntRect& r : region)
            if (!r.empty()) {
                CopyRect(target, r, below_.data(), target.data());
                target.MarkDirty(r);
            }
    for (const IntRect& b : belowChanges_)
        for (const IntRect& r : region)
            if (const IntRect c = b.Intersect(r); !c.empty()) redraw.push_back(c);
    redrawn_ = redraw;
    replacing_ = Replacing::Restored;
    return true;
}

void UiDrawList::Draw(RenderTexture& target, const std::vector<IntRect>* region) {
    auto draw = [&](const Poly& p, const IntRect& limit) {
        uidraw::PolygonIn(target, points_.data() + p.from, points_.data() + p.from + p.count, p.count, p.tex, p.color,
                          p.hasClip ? &p.clip : nullptr, limit);
    };
    auto drawRange = [&](size_t from, size_t to, const IntRect& r) {
        for (size_t i = from; i < to; ++i)
            if (!polys_[i].box.Intersect(r).empty()) draw(polys_[i], r);
    };
    const IntRect all = target.fullRect();
    const std::vector<IntRect> whole{all};
    const std::vector<IntRect>& rects = region ? *region : whole;
    const Replacing how = region ? replacing_ : Replacing::No;
    replacing_ = Replacing::No;
    if (how == Replacing::Restored) {
        // The copy stands in below the layer but where that changed: drawn there, and kept.
        // Under an opaque cover this only brings the copy up to date.
        for (const IntRect& r : redrawn_) {
            drawRange(0, size_t(layer_), r);
            CopyRect(target, r, target.data(), below_.data());
        }
        if (cover_ >= 0) {
            // Catching up under the cover: the screen gets back the bytes it showed.
            size_t at = 0;
            const size_t stride = size_t(target.width()) * 4;
            for (const IntRect& r : belowChanges_) {
                const size_t n = size_t(r.width()) * 4;
                for (int y = r.yMin; y < r.yMax; ++y, at += n)
                    std::memcpy(target.data() + size_t(y) * stride + size_t(r.xMin) * 4, shown_.data() + at, n);
            }
            return;
        }
        for (const IntRect& r : rects)
            if (!r.empty()) drawRange(size_t(layer_), polys_.size(), r);
        return;
    }
    // Under a polygon that paints every texel with its own colour nothing needs drawing.
    const size_t start = how == Replacing::Hidden ? size_t(cover_) : 0;
    // The copy follows what is drawn below the layer, rectangle by rectangle, when that is
    // drawn; a copy that was not whole before becomes whole only when this draw is.
    const bool refresh = layer_ >= 0 && !(how == Replacing::Hidden && cover_ == layer_);
    if (refresh) {
        if (below_.size() != target.byteSize()) {
            below_.assign(target.byteSize(), 0);
            belowValid_ = false;
        }
        if (!region || (region->size() == 1 && (*region)[0] == all)) belowValid_ = true;
    }
    for (const IntRect& r : rects) {
        if (r.empty()) continue;
        size_t from = start;
        if (refresh) {
            drawRange(from, size_t(layer_), r);
            CopyRect(target, r, target.data(), below_.data());
            from = size_t(layer_);
        }
        drawRange(from, polys_.size(), r);
    }
}

}  // namespace eng
