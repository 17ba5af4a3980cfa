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

// One stamp drawn straight from its picture, at the picture's scale, unrotated: target
// texel (x, y) of the rectangle mixes picture texels (x + shiftX, y + shiftY) to
// (x + shiftX + 1, y + shiftY + 1) with weights wx, wy in 1/256, kept by maximum.
struct Stamp {
    uint8_t* pixels = nullptr;  // R8 target, `width` texels a row
    int width = 0;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // the texels it covers
    // The picture with its border repeated once around it: texel (x, y), x in [-1, w] and
    // y in [-1, h], at picture[(y + 1) * pitch + x + 1].
    const uint8_t* picture = nullptr;
    int pitch = 0;
    // Per picture row pair (ty, ty + 1), ty from -1: columns [lo, hi] may be non-zero.
    const int32_t* pairLo = nullptr;
    const int32_t* pairHi = nullptr;
    int shiftX = 0, shiftY = 0, wx = 0, wy = 0;
};

// Bilinear rows of fixed weights: row[i] = max(row[i], mix of r0[i], r0[i + 1], r1[i],
// r1[i + 1]) for i in [from, to), to - from >= 16.
using StampRowsFn = void (*)(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to, int wx, int wy);
using StampFn = void (*)(const Stamp& s);
// dst[i] = max(dst[i], src[i]) for i in [0, n).
using MaxRowFn = void (*)(uint8_t* dst, const uint8_t* src, int n);
// Columns [from, to) of a mask row through a column table: point reads of brush row src,
// or bilinear reads of rows r0, r1 with row weight wy.
using TablePointFn = void (*)(uint8_t* dst, const uint8_t* src, const ColumnTable& t, int from, int to);
using TableBilinearFn = void (*)(uint8_t* dst, const uint8_t* r0, const uint8_t* r1, const ColumnTable& t, int from,
                                 int to, int wy);

struct Level {
    const char* name;
    StampRowsFn stampRows;
    StampFn stamp;
    MaxRowFn maxRow;
    TablePointFn tablePoint;
    TableBilinearFn tableBilinear;
};

// Each defined in its own file, compiled for that level.
Level ScalarLevel();
Level Sse2Level();
Level Sse41Level();
Level Avx2Level();

}  // namespace scr::rows
