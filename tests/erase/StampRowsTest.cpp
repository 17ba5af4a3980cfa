// Every stamp row kernel this machine runs against the scalar form, on random picture rows,
// weights (the ends included) and row lengths, over rows partly erased already.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/gfx/Sampling.h"
#include "erase/StampRows.h"

namespace {

// raster::Mix and SampleChannel's scaling, then WriteR8<Max>, texel by texel.
void Scalar(uint8_t* row, const uint8_t* r0, const uint8_t* r1, int from, int to, int wx, int wy) {
    for (int i = from; i < to; ++i) {
        const int top = r0[i] * (256 - wx) + r0[i + 1] * wx;
        const int bot = r1[i] * (256 - wx) + r1[i + 1] * wx;
        const uint8_t v =
            eng::raster::ToU8(float(top * (256 - wy) + bot * wy) * eng::raster::kInvBilinear);
        if (v > row[i]) row[i] = v;
    }
}

TEST(StampRowsTest, EveryLevelGivesTheScalarBytes) {
    const auto& levels = scr::stamp::RowLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(scr::stamp::Rows(), levels.back().kernel);  // the best level is the one in use
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255), weight(0, 255), length(16, 70), start(0, 9);
    const int wEnds[] = {0, 1, 128, 255};
    for (int round = 0; round < 400; ++round) {
        const int from = start(rng), to = from + length(rng);
        const size_t n = size_t(to);
        std::vector<uint8_t> r0(n + 1), r1(n + 1), row(n);
        // Runs of 0 and 255 as stamps have, between partial values.
        for (auto* r : {&r0, &r1})
            for (auto& b : *r)
                b = uint8_t(round % 3 == 0
                                ? byte(rng)
                                : (byte(rng) < 100 ? 0 : (byte(rng) < 200 ? 255 : byte(rng))));
        for (auto& b : row) b = uint8_t(byte(rng) < 128 ? 0 : byte(rng));
        const int wx = round < 16 ? wEnds[round % 4] : weight(rng),
                  wy = round < 16 ? wEnds[round / 4] : weight(rng);
        std::vector<uint8_t> want = row;
        Scalar(want.data(), r0.data(), r1.data(), from, to, wx, wy);
        for (const auto& level : levels) {
            std::vector<uint8_t> got = row;
            level.kernel(got.data(), r0.data(), r1.data(), from, to, wx, wy);
            ASSERT_EQ(got, want) << level.name << ", round " << round << ", wx " << wx << ", wy "
                                 << wy;
        }
    }
}

}  // namespace
