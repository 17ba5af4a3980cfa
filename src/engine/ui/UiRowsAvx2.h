// UiRowsAvx2: the UI blend of an upright textured row two texels at a time, for CPUs with
// AVX2 (UiRowsAvx2.cpp, built for that level alone; raster::span::UseAvx2 picks it).
//
//     if (raster::span::UseAvx2()) uirows::BlendUprightAvx2(row); else ...the SSE2 loop...
// Texel i mixes the two mixed-down columns it reads, cols + 4 * (x[i] - xmin) and the next
// four floats, with weights wl[i] and wr[i], tints the read and blends it over the texel
// with the texel kernel's float steps, in the same order: the bytes of the SSE2 loop.
// Traps: only plain data crosses into the AVX2 file, so no inline helper of the other
// headers is ever compiled for AVX2 and picked by the linker for older CPUs.
#pragma once

#include <cstdint>

namespace eng::uirows {

struct UprightRow {
    uint8_t* px;
    int count;
    const int32_t* x;  // first column read by each texel
    int xmin;          // the column cols starts at
    const float* wl;   // 256 - wx and wx of each texel, as floats
    const float* wr;
    const float* cols;  // four channels a column: t(y0) (256 - wy) + t(y1) wy
    const float* tint;  // r, g, b, a
    float invBilinear, inv255;
};

void BlendUprightAvx2(const UprightRow& row);

}  // namespace eng::uirows
