// StampRows: the inner loop of a stamp drawn straight from its picture (StampQuad), one
// kernel per instruction-set level, the best one this CPU runs picked once at start-up.
//
// A kernel max-blends texels [from, to) of one target row (to - from >= 16) with the
// bilinear mix of two picture rows at fixed weights: taps r0[i], r0[i + 1], r1[i],
// r1[i + 1], weights wx, wy in 1/256. Every level gives the bytes of the scalar form
// (integer horizontal mix, float vertical mix and scaling as SampleChannel and
// WriteR8<Max> do it): the products stay below 2^24, so the floats are exact.
//     stamp::Rows()(row, r0, r1, from, to, wx, wy);
// Traps: each level lives in its own file compiled for that level alone; such a file
// must not include any header with inline code (the linker could keep its copy for
// everyone), only <cstdint> and the intrinsics. Texels may be visited twice (the last
// sixteen end at `to`), which maximum leaves as it is.
#pragma once

#include <cstdint>
#include <vector>

namespace scr::stamp {

using RowKernel = void (*)(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to,
                           int wx, int wy);

struct RowLevel {
    const char* name;
    RowKernel kernel;
};

// The levels this build has and this CPU runs, plainest first; never empty on x86-64.
const std::vector<RowLevel>& RowLevels();
// The kernel in use: the last of RowLevels(), unless a test chose another.
RowKernel Rows();
// Picks the kernel in use (tests only; set only while nothing draws).
void UseRows(RowKernel kernel);

// The levels, each defined in its own file.
void RowsSse2(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to, int wx, int wy);
void RowsSse41(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to, int wx,
               int wy);
void RowsAvx2(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to, int wx, int wy);

}  // namespace scr::stamp
