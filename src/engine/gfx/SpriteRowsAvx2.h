// SpriteRowsAvx2: the sprite kernel's upright bilinear rows four texels at a time, for
// CPUs with AVX2 (SpriteRowsAvx2.cpp, built for that level alone).
//
//     if (span::UseAvx2()) done = span::UprightRowsAvx2(job);   // texels done, a multiple of 4
// The bytes are those of the two-texel form in SpanSampling.h: the same lerps and blend,
// in lanes twice as wide. The caller finishes the texels left over.
// Traps: only plain data crosses into the AVX2 file, so no inline helper of the other
// headers is ever compiled for AVX2 and picked by the linker for older CPUs.
#pragma once

#include <cstdint>

namespace eng::raster::span {

// True when the CPU runs AVX2, found once; tests set it false to hold the wide kernel to
// the narrow one.
bool& UseAvx2();

struct UprightRow {
    uint8_t* dst;
    int count;
    const int32_t* x;     // first tap column of each texel, none at the right border
    const int16_t* w16;   // each texel's column weight, 0..256
    const uint8_t* row0;  // the two texture rows read (RGBA8)
    const uint8_t* row1;
    int wy;     // the row's vertical weight, 0..256
    int blend;  // BlendMode as int
    bool plainTint;
    const int* tint256;  // four channels, 0..256
};

// span::BilinearColumns eight texels at a time, the weights packed (w16) rather than
// spread: u must hold n rounded up to 8 values, x and w16 room for as many.
void BilinearColumnsAvx2(const float* u, int n, float width, int32_t* x, int16_t* w16);

// Draws the first count / 4 * 4 texels; returns how many.
int UprightRowsAvx2(const UprightRow& job);

}  // namespace eng::raster::span
