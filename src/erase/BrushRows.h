// BrushRows: what each row of the brush target holds after a frame's stamps, for the mask
// kernels: the columns that may be non-zero and one run of columns at 255.
//
//     scr::BrushRows rows;  rows.Build(brush.data(), brush.width(), brush.height(), stampRect);
//     const int32_t* k = rows.Pairs() + 4 * ty;  // for ty in [PairsFrom(), PairsTo()): what
//                                                // bilinear reads of rows ty, ty + 1 see
// Texels outside the rectangle are taken to be 0 (the brush holds only the frame's
// stamps). Cheaper than PlaneRuns: one scan a row, the first run of 255s kept.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/gfx/Texture.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scr {

// Which brush picture, at which version and over which area, a summary of its rows (these,
// or PlaneRuns) was last built from: Changed() says when it must be built again.
struct BrushKey {
    const eng::Texture* texture = nullptr;
    uint64_t version = 0;
    eng::IntRect area;

    bool Changed(const eng::Texture& brush, const eng::IntRect& over) {
        if (texture == &brush && version == brush.version() && area == over) return false;
        *this = {&brush, brush.version(), over};
        return true;
    }
};

class BrushRows {
public:
    void Build(const uint8_t* texels, int width, int height, const eng::IntRect& area) {
        area_ = area.Intersect({0, 0, width, height});
        height_ = height;
        rows_.resize(size_t(std::max(0, area_.height())) * 4);
        for (int y = area_.yMin; y < area_.yMax; ++y) {
            const uint8_t* row = texels + size_t(y) * size_t(width);
            int32_t* out = rows_.data() + size_t(y - area_.yMin) * 4;
            const int a = Forward<0, false>(row, area_.xMin, area_.xMax);
            if (a == area_.xMax) {
                out[0] = out[2] = 1 << 28, out[1] = out[3] = -(1 << 28);
                continue;
            }
            const int b = Backward0(row, a, area_.xMax - 1);
            const int f = Forward<255, true>(row, a, b + 1);
            out[0] = a, out[1] = b, out[2] = f, out[3] = Forward<255, false>(row, f, b + 1) - 1;
        }
        // Pairs of rows [area.yMin - 1, area.yMax): the others read only zeros.
        pairs_.resize(size_t(area_.height() + 1) * 4);
        for (int ty = area_.yMin - 1; ty < area_.yMax; ++ty) Pair(ty, pairs_.data() + size_t(ty - area_.yMin + 1) * 4);
    }
    // Four values per pair of rows ty, ty + 1 for ty in [PairsFrom(), PairsTo()), at Pairs()
    // + 4 * ty, as Pair gives them; reads of other rows see only zeros.
    const int32_t* Pairs() const { return pairs_.data() - size_t(area_.yMin - 1) * 4; }
    int PairsFrom() const { return area_.yMin - 1; }
    int PairsTo() const { return area_.yMax; }
    // For reads of rows ty and ty + 1 (the last row standing in for the one past it):
    // columns [out[0], out[1]] may be non-zero, columns [out[2], out[3]] are 255 in both.
    void Pair(int ty, int32_t out[4]) const {
        const int32_t* a = Row(ty);
        const int32_t* b = Row(std::min(ty + 1, height_ - 1));
        out[0] = std::min(a[0], b[0]), out[1] = std::max(a[1], b[1]);
        out[2] = std::max(a[2], b[2]), out[3] = std::min(a[3], b[3]);
    }

private:
    // The first x in [x, end) whose (texel == V) is Match, else end.
    template <int V, bool Match>
    static int Forward(const uint8_t* row, int x, int end) {
#if defined(__SSE2__)
        const __m128i v = _mm_set1_epi8(char(V));
        for (; x + 16 <= end; x += 16) {
            unsigned m = unsigned(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), v)));
            if (!Match) m = ~m & 0xFFFFu;
            if (m) return x + __builtin_ctz(m);
        }
#endif
        while (x < end && (row[x] == V) != Match) ++x;
        return x;
    }
    // The last x in [begin, x] with a non-zero texel (there is one at begin).
    static int Backward0(const uint8_t* row, int begin, int x) {
#if defined(__SSE2__)
        for (; x - 15 >= begin; x -= 16) {
            const unsigned m =
                ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 15)), _mm_setzero_si128()))) &
                0xFFFFu;
            if (m) return x - 15 + (31 - __builtin_clz(m));
        }
#endif
        while (x > begin && row[x] == 0) --x;
        return x;
    }
    const int32_t* Row(int y) const {
        static const int32_t none[4] = {1 << 28, -(1 << 28), 1 << 28, -(1 << 28)};
        return y >= area_.yMin && y < area_.yMax ? rows_.data() + size_t(y - area_.yMin) * 4 : none;
    }
    std::vector<int32_t> rows_, pairs_;
    eng::IntRect area_;
    int height_ = 0;
};

}  // namespace scr
