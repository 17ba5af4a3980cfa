// Damage: the screen rectangles one frame must redraw, kept as a few disjoint-ish boxes.
//
//     eng::Damage d(target.fullRect());
//     d.Add(oldBounds);  d.Add(newBounds);   // clipped to the screen; empty ones ignored
//     for (const eng::IntRect& r : d.rects()) ...redraw r...
// Boxes that touch, or whose union costs little more than both, are merged, and past
// kMaxRects everything collapses into one box: redrawing a texel twice is only waste,
// never wrong, since each box is redrawn from the same list in the same order.
// MatchInOrder pairs the equal items of this frame's draw list and the last one's, so an
// item added or dropped damages its own box only: outside the boxes of unpaired items,
// both lists draw the same items in the same order.
#pragma once

#include <vector>

#include "engine/gfx/Texture.h"

namespace eng {

class Damage {
public:
    static constexpr size_t kMaxRects = 8;

    explicit Damage(const IntRect& screen = {}) : screen_(screen) {}
    void Reset(const IntRect& screen) {
        screen_ = screen;
        rects_.clear();
    }
    void Add(const IntRect& r) {
        IntRect c = r.Intersect(screen_);
        if (c.empty()) return;
        // Absorb every box the new one should merge with, then repeat with the grown box.
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < rects_.size(); ++i) {
                if (!ShouldMerge(rects_[i], c)) continue;
                c = c.Union(rects_[i]);
                rects_[i] = rects_.back();
                rects_.pop_back();
                merged = true;
                break;
            }
        }
        rects_.push_back(c);
        if (rects_.size() > kMaxRects) {
            const IntRect all = bounds();
            rects_.assign(1, all);
        }
    }
    void AddAll() { Add(screen_); }
    bool empty() const { return rects_.empty(); }
    const std::vector<IntRect>& rects() const { return rects_; }
    IntRect bounds() const {
        IntRect b;
        for (const IntRect& r : rects_) b = b.Union(r);
        return b;
    }
    long long area() const {
        long long a = 0;
        for (const IntRect& r : rects_) a += Area(r);
        return a;
    }
    bool coversScreen() const { return rects_.size() == 1 && rects_[0] == screen_; }

    // Walks a new list of n items and an old one of m in order, pairing items for which
    // same(i, j) holds (looking a few items past one added or dropped); calls paired(i, j),
    // added(i) for new items left unpaired and dropped(j) for old ones.
    template <class Same, class Paired, class Added, class Dropped>
    static void MatchInOrder(size_t n, size_t m, Same same, Paired paired, Added added, Dropped dropped) {
        constexpr size_t kLookAhead = 4;
        size_t i = 0, j = 0;
        while (i < n && j < m) {
            if (same(i, j)) {
                paired(i++, j++);
                continue;
            }
            size_t k = 1;
            while (k <= kLookAhead && j + k < m && !same(i, j + k)) ++k;
            if (k <= kLookAhead && j + k < m) {
                while (k--) dropped(j++);
                continue;
            }
            k = 1;
            while (k <= kLookAhead && i + k < n && !same(i + k, j)) ++k;
            if (k <= kLookAhead && i + k < n) {
                while (k--) added(i++);
                continue;
            }
            added(i++);
            dropped(j++);
        }
        while (i < n) added(i++);
        while (j < m) dropped(j++);
    }

private:
    static long long Area(const IntRect& r) { return r.empty() ? 0 : (long long)r.width() * r.height(); }
    static bool ShouldMerge(const IntRect& a, const IntRect& b) {
        const IntRect grown{a.xMin - 1, a.yMin - 1, a.xMax + 1, a.yMax + 1};
        if (!grown.Intersect(b).empty()) return true;
        // Two boxes side by side cost less redrawn as one than walked twice.
        return Area(a.Union(b)) <= Area(a) + Area(b) + 4096;
    }
    IntRect screen_;
    std::vector<IntRect> rects_;
};

}  // namespace eng
