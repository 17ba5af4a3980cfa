// RowKernels: the erasing engine's inner loops (a frame's stamps drawn from their picture,
// blocks of mask rows read straight or through a column table), one set per
// instruction-set level, the best set this CPU runs picked once at start-up.
//
//     const scr::rows::Level& k = scr::rows::InUse();
//     k.straightBilinear(rows, from, to, tap0, wx);
//
// Every level gives the bytes of the scalar level, which repeats the reference kernels'
// arithmetic texel by texel (integer horizontal mix, float vertical mix and scaling as
// SampleChannel and WriteR8<Max> do it; the products stay below 2^24, so the floats are
// exact). Traps: each level lives in its own file compiled for that level alone, which
// includes only RowKernelTypes.h, RowKernels128.h and the intrinsics (see there); kernels
// may visit a texel twice, which maximum leaves as it is.
#pragma once

#include <vector>

#include "erase/RowKernelTypes.h"

namespace scr::rows {

// The levels this build has and this CPU runs, the scalar one first; the SSE2 one is
// always there on x86-64.
const std::vector<Level>& Levels();
// The level in use: the last of Levels(), unless a test chose another.
const Level& InUse();
// Picks the level in use (tests only; set only while nothing draws).
void Use(const Level& level);

}  // namespace scr::rows
