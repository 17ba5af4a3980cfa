// PlaneRuns: what each row of one channel of a small texel plane holds, for the erasing
// kernels: the columns that may be non-zero and one run of columns all at 255.
//
//     scr::PlaneRuns runs;  runs.Build(sampler, channel, area);
//     four::Known k = runs.Rows(y, y + 1);   // what reads over rows y, y + 1 can see
// Texels outside the area are taken to be 0. Traps: Build reads the plane once, so runs
// go stale when its texels change; rows outside the area see only zeros.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/gfx/Sampling.h"
#include "erase/FourTexels.h"

namespace scr {

// For each row of an area of a sampled plane, the columns that may be non-zero and one
// run of columns all at 255; texels outside the area are known to be 0. Lets a span
// skip reads that see only zeros and write 255 for reads that see only 255s.
class PlaneRuns {
public:
    void Build(const eng::raster::Sampler& s, int channel, const eng::IntRect& area) {
        area_ = area;
        const size_t rows = size_t(std::max(0, area.height()));
        zLo_.resize(rows), zHi_.resize(rows), fLo_.resize(rows), fHi_.resize(rows);
        const size_t bpt = size_t(s.bpt), w = size_t(s.width);
        for (int y = area.yMin; y < area.yMax; ++y) {
            const uint8_t* row = s.data + size_t(y) * w * bpt + size_t(channel);
            const size_t r = size_t(y - area.yMin);
            if (bpt == 1)
                ScanRow<1>(row, area.xMin, area.xMax, r);
            else
                ScanRow<0>(row, area.xMin, area.xMax, r, bpt);
        }
        // Bilinear reads take two neighbouring rows: what each pair holds, looked up per span.
        // Point reads take one: looked up too.
        pairs_.resize(rows), singles_.resize(rows);
        for (int y = area.yMin; y < area.yMax; ++y) {
            pairs_[size_t(y - area.yMin)] = Scan(y, y + 1);
            singles_[size_t(y - area.yMin)] = Scan(y, y);
        }
    }
    // What reads whose taps lie in rows [from, to] can see.
    four::Known Rows(int from, int to) const {
        if (from >= area_.yMin && from < area_.yMax) {
            if (to == from + 1) return pairs_[size_t(from - area_.yMin)];
            if (to == from) return singles_[size_t(from - area_.yMin)];
        }
        return Scan(from, to);
    }

private:
    // The first x in [a, end) whose (texel == value) is `match`, else end; Stride 1 reads
    // 16 texels at a time.
    template <int Stride, bool Match>
    static int Forward(const uint8_t* row, int a, int end, uint8_t value, size_t bpt) {
#if defined(__SSE2__)
        if constexpr (Stride == 1) {
            const __m128i v = _mm_set1_epi8(char(value));
            for (; a + 16 <= end; a += 16) {
                unsigned m = unsigned(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + a)), v)));
                if (!Match) m = ~m & 0xFFFFu;
                if (m) return a + __builtin_ctz(m);
            }
        }
#endif
        while (a < end && (row[size_t(a) * bpt] == value) != Match) ++a;
        return a;
    }
    // The last x in [begin, b] whose (texel == value) is `match`, else begin - 1.
    template <int Stride, bool Match>
    static int Backward(const uint8_t* row, int begin, int b, uint8_t value, size_t bpt) {
#if defined(__SSE2__)
        if constexpr (Stride == 1) {
            const __m128i v = _mm_set1_epi8(char(value));
            for (; b - 15 >= begin; b -= 16) {
                unsigned m = unsigned(_mm_movemask_epi8(
                    _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + b - 15)), v)));
                if (!Match) m = ~m & 0xFFFFu;
                if (m) return b - 15 + (31 - __builtin_clz(m));
            }
        }
#endif
        while (b >= begin && (row[size_t(b) * bpt] == value) != Match) --b;
        return b;
    }
    // Row r's non-zero columns and its 255s: the first run from the left and the first
    // from the right, the longer kept.
    template <int Stride>
    void ScanRow(const uint8_t* row, int xMin, int xMax, size_t r, size_t bpt = 1) {
        const int a = Forward<Stride, false>(row, xMin, xMax, 0, bpt);
        const int b = Backward<Stride, false>(row, a, xMax - 1, 0, bpt);
        zLo_[r] = a, zHi_[r] = b;
        const int i = Forward<Stride, true>(row, a, b + 1, 255, bpt);
        const int j = Forward<Stride, false>(row, i, b + 1, 255, bpt);
        fLo_[r] = i, fHi_[r] = j - 1;
        const int q = Backward<Stride, true>(row, j, b, 255, bpt);
        if (q >= j) {
            const int k = Backward<Stride, false>(row, j, q, 255, bpt);
            if (q - k > j - i) fLo_[r] = k + 1, fHi_[r] = q;
        }
    }

    four::Known Scan(int from, int to) const {
        four::Known k;
        k.zeroLo = 1 << 30, k.zeroHi = -(1 << 30);
        int fl = -(1 << 30), fh = 1 << 30;
        const int a = std::max(from, area_.yMin), b = std::min(to, area_.yMax - 1);
        for (int y = a; y <= b; ++y) {
            const size_t r = size_t(y - area_.yMin);
            k.zeroLo = std::min(k.zeroLo, zLo_[r]);
            k.zeroHi = std::max(k.zeroHi, zHi_[r]);
            fl = std::max(fl, fLo_[r]);
            fh = std::min(fh, fHi_[r]);
        }
        if (a == from && b == to) k.fullLo = fl, k.fullHi = fh;  // a row outside holds no 255
        return k;
    }

    std::vector<int> zLo_, zHi_, fLo_, fHi_;
    std::vector<four::Known> pairs_, singles_;
    eng::IntRect area_;
};

}  // namespace scr
