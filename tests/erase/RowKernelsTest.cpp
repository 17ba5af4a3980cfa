// Every row kernel level this machine runs against the scalar level: stamp rows, whole
// stamps, plain maximum rows and mask rows through column tables, on random pictures and
// brush rows (runs of 0 and 255 between partial values), weights with their ends, and
// targets partly erased already.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "erase/MaskPlan.h"
#include "erase/RowKernels.h"

namespace {

using scr::rows::Level;

// Bytes as stamps and brush targets have them: mostly runs of 0 and 255.
std::vector<uint8_t> Bytes(std::mt19937& rng, size_t n, bool plain) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(plain ? byte(rng) : (byte(rng) < 100 ? 0 : (byte(rng) < 200 ? 255 : byte(rng))));
    return v;
}
// A target row partly erased: zeros, 255s and values between.
std::vector<uint8_t> Target(std::mt19937& rng, size_t n) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(byte(rng) < 96 ? 0 : (byte(rng) < 128 ? 255 : byte(rng)));
    return v;
}

const std::vector<Level>& SimdLevels() {
    static const std::vector<Level> levels(scr::rows::Levels().begin() + 1, scr::rows::Levels().end());
    return levels;
}

TEST(RowKernelsTest, TheBestLevelIsInUseAndSse2IsAlwaysThere) {
    const auto& levels = scr::rows::Levels();
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(std::string(levels.front().name), "scalar");
    EXPECT_EQ(std::string(levels[1].name), "sse2");
    EXPECT_EQ(std::string(scr::rows::InUse().name), std::string(levels.back().name));
}

TEST(RowKernelsTest, StampRowsGiveTheScalarBytes) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> weight(0, 255), length(16, 70), start(0, 9);
    const int wEnds[] = {0, 1, 128, 255};
    for (int round = 0; round < 400; ++round) {
        const int from = start(rng), to = from + length(rng);
        const size_t n = size_t(to);
        const auto r0 = Bytes(rng, n + 1, round % 3 == 0), r1 = Bytes(rng, n + 1, round % 3 == 0);
        const auto row = Target(rng, n);
        const int wx = round < 16 ? wEnds[round % 4] : weight(rng), wy = round < 16 ? wEnds[round / 4] : weight(rng);
        std::vector<uint8_t> want = row;
        scr::rows::ScalarLevel().stampRows(want.data(), r0.data(), r1.data(), from, to, wx, wy);
        ASSERT_NE(want, row);
        for (const Level& level : SimdLevels()) {
            std::vector<uint8_t> got = row;
            level.stampRows(got.data(), r0.data(), r1.data(), from, to, wx, wy);
            ASSERT_EQ(got, want) << level.name << ", round " << round << ", wx " << wx << ", wy " << wy;
        }
    }
}

TEST(RowKernelsTest, WholeStampsGiveTheScalarBytes) {
    // Stamps narrower and wider than sixteen texels, at the target's corner and inside it.
    struct Case {
        int pictureW, pictureH, left, bottom;
    };
    const Case cases[] = {{32, 32, 5, 7}, {12, 9, 0, 0}, {16, 20, 40, 3}, {40, 24, 1, 30}};
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> weight(0, 255), shift(-1, 0);
    constexpr int kW = 80, kH = 60;
    for (const Case& c : cases)
        for (int round = 0; round < 40; ++round) {
            // The picture with its repeated border, and its pairs' non-zero columns.
            const int pitch = c.pictureW + 2;
            std::vector<uint8_t> picture = Bytes(rng, size_t(pitch) * size_t(c.pictureH + 2), false);
            std::vector<int32_t> lo(size_t(c.pictureH) + 1), hi(size_t(c.pictureH) + 1);
            for (auto& v : lo) v = std::uniform_int_distribution<int>(-1, c.pictureW / 2)(rng);
            for (size_t i = 0; i < hi.size(); ++i) hi[i] = std::uniform_int_distribution<int>(lo[i] - 1, c.pictureW)(rng);
            // Zeros outside each pair's columns, as the picture's summary promises.
            for (int ty = -1; ty < c.pictureH; ++ty)
                for (int x = -1; x <= c.pictureW; ++x)
                    if (x < lo[size_t(ty + 1)] || x > hi[size_t(ty + 1)])
                        for (int r : {ty, ty + 1}) picture[size_t(r + 1) * size_t(pitch) + size_t(x + 1)] = 0;
            const std::vector<uint8_t> target = Target(rng, size_t(kW) * kH);
            scr::rows::Stamp s;
            s.width = kW;
            s.xMin = c.left, s.yMin = c.bottom;
            s.xMax = std::min(kW, c.left + c.pictureW), s.yMax = std::min(kH, c.bottom + c.pictureH);
            s.picture = picture.data(), s.pitch = pitch, s.pairLo = lo.data(), s.pairHi = hi.data();
            s.shiftX = shift(rng) - c.left, s.shiftY = shift(rng) - c.bottom;
            s.wx = round < 4 ? round * 85 : weight(rng), s.wy = round < 4 ? 255 - round * 85 : weight(rng);
            std::vector<uint8_t> want = target;
            s.pixels = want.data();
            scr::rows::ScalarLevel().stamp(s);
            ASSERT_NE(want, target);
            for (const Level& level : SimdLevels()) {
                std::vector<uint8_t> got = target;
                s.pixels = got.data();
                level.stamp(s);
                ASSERT_EQ(got, want) << level.name << ", picture " << c.pictureW << " x " << c.pictureH << ", round "
                                     << round;
            }
        }
}

TEST(RowKernelsTest, MaximumRowsGiveTheScalarBytes) {
    std::mt19937 rng(3);
    for (int n = 0; n < 80; ++n) {
        const auto src = Bytes(rng, size_t(n), true), dst = Target(rng, size_t(n));
        std::vector<uint8_t> want = dst;
        scr::rows::ScalarLevel().maxRow(want.data(), src.data(), n);
        for (const Level& level : SimdLevels()) {
            std::vector<uint8_t> got = dst;
            level.maxRow(got.data(), src.data(), n);
            ASSERT_EQ(got, want) << level.name << ", " << n << " texels";
        }
    }
}

// Column tables at the scales masks meet: taps 1/4, 1/2, 1, 2 and 3.2 brush texels apart
// (one to four windows of sixteen bytes a group), and 7 apart (texel by texel); widths
// that are not multiples of sixteen; columns left alone here and there.
TEST(RowKernelsTest, ColumnTableRowsGiveTheScalarBytes) {
    constexpr int kBrush = 256;
    const int strides[] = {64, 128, 256, 512, 819, 1792};
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 255), width(1, 90);
    for (const int stride : strides)
        for (const bool bilinear : {false, true})
            for (int round = 0; round < 30; ++round) {
                const int w = round < 3 ? 16 * (round + 1) : width(rng);
                std::vector<int32_t> tap(static_cast<size_t>(w));
                std::vector<uint8_t> weight(static_cast<size_t>(w)), keep(static_cast<size_t>(w));
                const int64_t start = std::uniform_int_distribution<int>(0, 256 * 40)(rng);
                for (int x = 0; x < w; ++x) {
                    const int64_t q = std::min<int64_t>(start + int64_t(stride) * x, 256 * (kBrush - 2) + 255);
                    tap[size_t(x)] = int32_t(bilinear ? q >> 8 : q >> 8);
                    weight[size_t(x)] = uint8_t(bilinear ? q & 255 : 0);
                    keep[size_t(x)] = byte(rng) < 230 ? 0xFF : 0;
                }
                scr::ColumnTableStore store;
                store.Build(tap, weight, keep, kBrush, bilinear ? 1 : 0);
                const auto r0 = Bytes(rng, kBrush, round % 4 == 0), r1 = Bytes(rng, kBrush, round % 4 == 0);
                const auto dst = Target(rng, size_t(w));
                const int from = std::uniform_int_distribution<int>(0, w - 1)(rng);
                const int to = round < 10 ? w : std::uniform_int_distribution<int>(from + 1, w)(rng);
                const int wy = round < 4 ? round * 85 : byte(rng);
                std::vector<uint8_t> want = dst;
                const Level scalar = scr::rows::ScalarLevel();
                if (bilinear)
                    scalar.tableBilinear(want.data(), r0.data(), r1.data(), store.table(), from, to, wy);
                else
                    scalar.tablePoint(want.data(), r0.data(), store.table(), from, to);
                for (const Level& level : SimdLevels()) {
                    std::vector<uint8_t> got = dst;
                    if (bilinear)
                        level.tableBilinear(got.data(), r0.data(), r1.data(), store.table(), from, to, wy);
                    else
                        level.tablePoint(got.data(), r0.data(), store.table(), from, to);
                    ASSERT_EQ(got, want) << level.name << (bilinear ? " bilinear" : " point") << ", stride " << stride
                                         << ", round " << round << ", columns " << from << ".." << to << " of " << w;
                }
            }
}

}  // namespace
