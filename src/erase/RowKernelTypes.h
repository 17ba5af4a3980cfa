// RowKernelTypes: what the erasing engine's row kernels take, for the files that define
// them. Those files are compiled each for its own instruction-set level, so this header
// holds only plain structs and declarations (no inline code, which the linker could pick
// from any of them for everyone) and includes nothing but <cstdint>.
#pragma once

#include <cstdint>

namespace scr::rows {

// The reads of a mask row whose every texel reads the brush at a column fixed by the
// texel's column alone (the same for every row): a texel at column x reads brush column
// tap[x], and bilinear reads also tap[x] + 1 with weight[x] / 256. Only columns with
// keep[x] = 0xFF are written; the others are left for the caller.
// For SIMD, columns go in groups of 16 from column 0: group g reads windows of 16 brush
// bytes from base[g] (windows[g] of them, 0 = texel by texel) and lane l takes byte
// shuffle[(g * 4 + w) * 32 + l] of window w for tap, [+ 16 + l] for tap + 1 (0x80 where
// the lane's tap is not in that window).
struct ColumnTable {
    int width = 0;  // columns (the mask's width)
    const int32_t* tap = nullptr;
    const uint8_t* weight = nullptr;
    const uint8_t* keep = nullptr;
    int groups = 0;
    const int32_t* base = nullptr;
    const uint8_t* windows = nullptr;
    const uint8_t* shuffle = nullptr;
};
inline constexpr int kMaxWindows = 4;

// Stamps of one picture drawn straight from it, at its scale, unrotated: texel (x, y) of a
// stamp's rectangle mixes picture texels (x + shiftX, y + shiftY) to (x + shiftX + 1,
// y + shiftY + 1) with weights wx, wy in 1/256, kept by maximum.
struct StampPlace {
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // the texels it covers
    int shiftX = 0, shiftY = 0, wx = 0, wy = 0;
};
struct StampSet {
    uint8_t* pixels = nullptr;  // R8 target, `width` texels a row
    int width = 0;
    // The picture with its border repeated once around it: texel (x, y), x in [-1, w] and
    // y in [-1, h], at picture[(y + 1) * pitch + x + 1].
    const uint8_t* picture = nullptr;
    int pitch = 0;
    // Per picture row pair (ty, ty + 1), ty from -1, four values: the texels i of a row
    // reading it (at columns i + shiftX and i + shiftX + 1) that may be non-zero are
    // [span[0] - shiftX, span[1] - shiftX), and those that read only 255s are [span[2] -
    // shiftX, span[3] - shiftX), inside the first (span[2] = span[3] = span[1] when none,
    // or fewer than sixteen).
    const int32_t* spans = nullptr;
    int spansMin = 0, spansMax = 0;      // the least first value and the largest second of all pairs
    const StampPlace* places = nullptr;  // drawn in this order
    int count = 0;
};

// Rows of a mask read through the tables: row r (from 0) is the mask row at dst + r *
// dstStride (its column 0) and reads brush row rowTap[r] (bilinear: and the next, the last
// row standing in for the one past it, weighed rowWeight[r] / 256).
struct MaskRows {
    uint8_t* dst = nullptr;
    int dstStride = 0;
    const uint8_t* brush = nullptr;
    int brushStride = 0, brushRows = 0;
    const int32_t* rowTap = nullptr;
    const uint8_t* rowWeight = nullptr;
    int count = 0;
    // Optional, four per brush row ty in [knownFrom, knownTo), at known + 4 * ty, in brush
    // columns (as BrushRows::Pairs): reads of rows ty and ty + 1 can see non-zero texels only
    // in columns [k[0], k[1]], and see only 255s in columns [k[2], k[3]]; reads of other rows
    // see only zeros. Straight bilinear rows then pass over reads of zeros and set reads of
    // 255s without mixing.
    const int32_t* known = nullptr;
    int knownFrom = 0, knownTo = 0;
};

using StampsFn = void (*)(const StampSet& s);
// Columns [from, to) of each row, column x reading brush column tap0 + x - from (bilinear:
// and the next, weighed wx / 256), kept by maximum.
using StraightPointFn = void (*)(const MaskRows& r, int from, int to, int tap0);
using StraightBilinearFn = void (*)(const MaskRows& r, int from, int to, int tap0, int wx);
// Columns [from, to) of each row through a column table, kept by maximum.
using TablePointFn = void (*)(const MaskRows& r, const ColumnTable& t, int from, int to);
using TableBilinearFn = void (*)(const MaskRows& r, const ColumnTable& t, int from, int to);

struct Level {
    const char* name;
    StampsFn stamps;
    StraightPointFn straightPoint;
    StraightBilinearFn straightBilinear;
    TablePointFn tablePoint;
    TableBilinearFn tableBilinear;
};

// Each defined in its own file, compiled for that level.
Level ScalarLevel();
Level Sse2Level();
Level Sse41Level();
Level Avx2Level();

}  // namespace scr::rows
