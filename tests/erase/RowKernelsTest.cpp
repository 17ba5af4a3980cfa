// Every row kernel level this machine runs against the scalar level: sets of stamps, and
// blocks of mask rows read straight or through column tables, on random pictures and
// brush rows (runs of 0 and 255 between partial values), weights with their ends, and
// targets partly erased already.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/gfx/Texture.h"
#include "erase/BrushRows.h"
#include "erase/MaskPlan.h"
#include "erase/RowKernels.h"
#include "erase/StampQuad.h"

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

TEST(RowKernelsTest, StampSetsGiveTheScalarBytes) {
    // Sets of one to twenty stamps of pictures narrower and wider than sixteen texels,
    // overlapping, some cut by the target's edges; pictures of runs of 0 and 255 (a disc's
    // middle and margins) between partial values, and pictures of only partial values.
    struct Case {
        int pictureW, pictureH;
    };
    const Case cases[] = {{32, 32}, {12, 9}, {16, 20}, {40, 24}};
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255), shift(0, 1), count(1, 20);
    constexpr int kW = 80, kH = 60;
    for (const Case& c : cases)
        for (int round = 0; round < 30; ++round) {
            eng::Texture2D plane(c.pictureW, c.pictureH, eng::TextureFormat::R8);
            for (int y = 0; y < c.pictureH; ++y) {
                // Rows as a disc's: zeros, a ramp up, 255s, a ramp down, zeros.
                const int a = std::uniform_int_distribution<int>(0, c.pictureW / 3)(rng);
                const int b = std::uniform_int_distribution<int>(a, c.pictureW)(rng);
                for (int x = 0; x < c.pictureW; ++x) {
                    const bool inside = x >= a && x < b, edge = x == a || x == b - 1 || round % 5 == 0;
                    plane.data()[size_t(y) * size_t(c.pictureW) + size_t(x)] = uint8_t(!inside ? 0
                                                                                       : edge  ? byte(rng)
                                                                                               : 255);
                }
            }
            scr::stamp::Picture picture;
            picture.Build(eng::raster::Sampler::Of(&plane));
            std::vector<scr::rows::StampPlace> places(static_cast<size_t>(count(rng)));
            for (auto& p : places) {
                // Anywhere from past the left or bottom edge to past the right or top one.
                const int left = std::uniform_int_distribution<int>(-c.pictureW / 2, kW - c.pictureW / 2)(rng);
                const int bottom = std::uniform_int_distribution<int>(-c.pictureH / 2, kH - c.pictureH / 2)(rng);
                p.xMin = std::max(0, left), p.xMax = std::min(kW, left + c.pictureW);
                p.yMin = std::max(0, bottom), p.yMax = std::min(kH, bottom + c.pictureH);
                // Texel i reads column i + shiftX and the next, inside [-1, width].
                p.shiftX = -left - shift(rng), p.shiftY = -bottom - shift(rng);
                p.wx = byte(rng), p.wy = round < 4 ? round * 85 : byte(rng);
            }
            const std::vector<uint8_t> target = Target(rng, size_t(kW) * kH);
            scr::rows::StampSet s;
            s.width = kW;
            s.picture = picture.texels.data(), s.pitch = c.pictureW + 2;
            s.spans = picture.spans.data(), s.spansMin = picture.spansMin, s.spansMax = picture.spansMax;
            s.places = places.data(), s.count = int(places.size());
            std::vector<uint8_t> want = target;
            s.pixels = want.data();
            scr::rows::ScalarLevel().stamps(s);
            ASSERT_NE(want, target);
            for (const Level& level : SimdLevels()) {
                std::vector<uint8_t> got = target;
                s.pixels = got.data();
                level.stamps(s);
                ASSERT_EQ(got, want) << level.name << ", picture " << c.pictureW << " x " << c.pictureH << ", round "
                                     << round << ", " << places.size() << " stamps";
            }
        }
}

// Blocks of mask rows, each kind of kernel: straight reads of brush columns one apart
// (a mask texel a brush texel), point and bilinear, at lengths from 1 to 90 (the kernels
// take sixteen or thirty-two at a time); and reads through column tables at the scales
// masks meet: taps 1/4, 1/2, 1, 2 and 3.2 brush texels apart (one to four windows of
// sixteen bytes a group) and 7 apart (texel by texel), widths that are not multiples of
// sixteen, columns left alone here and there. Rows read any brush row, the last too
// (its bilinear neighbour is itself), at weights with their ends.
TEST(RowKernelsTest, MaskRowBlocksGiveTheScalarBytes) {
    enum Kind { StraightPoint, StraightBilinear, TablePoint, TableBilinear };
    constexpr int kBrush = 256, kBrushRows = 6, kRows = 5;
    const int strides[] = {64, 128, 256, 512, 819, 1792};
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 255), width(1, 90), rowOf(0, kBrushRows - 1);
    int changed = 0;
    for (const Kind kind : {StraightPoint, StraightBilinear, TablePoint, TableBilinear})
        for (int round = 0; round < 180; ++round) {
            const bool bilinear = kind == StraightBilinear || kind == TableBilinear;
            const int w = round < 3 ? 16 * (round + 1) : width(rng);
            const int tap0 = std::uniform_int_distribution<int>(0, kBrush - 4 - w)(rng);
            // The block's rows and what they read.
            auto brush = Bytes(rng, size_t(kBrush) * kBrushRows, round % 4 == 0);
            std::vector<int32_t> rowTap(kRows);
            std::vector<uint8_t> rowWeight(kRows);
            for (int k = 0; k < kRows; ++k) {
                rowTap[size_t(k)] = k == 0 ? kBrushRows - 1 : rowOf(rng);
                rowWeight[size_t(k)] = uint8_t(k == 0 ? 0 : k == 1 ? 255 : byte(rng));
            }
            const std::vector<uint8_t> dst = Target(rng, size_t(w) * kRows);
            scr::rows::MaskRows rows;
            rows.dstStride = w, rows.brush = brush.data(), rows.brushStride = kBrush, rows.brushRows = kBrushRows;
            rows.rowTap = rowTap.data(), rows.rowWeight = rowWeight.data(), rows.count = kRows;
            // Straight bilinear rows, every other round, with what the brush rows hold: zeros
            // outside an area over part of the columns read, runs of 255 and partial values
            // inside.
            scr::BrushRows summary;
            if (kind == StraightBilinear && round % 2) {
                const eng::IntRect area{tap0 + w / 3, 1, tap0 + w + 2, kBrushRows};
                for (int y = 0; y < kBrushRows; ++y) {
                    // As stamps leave them: zeros, an edge of partial values, 255s, an edge.
                    const int a = area.xMin + std::uniform_int_distribution<int>(0, 3)(rng);
                    const int b = area.xMax - std::uniform_int_distribution<int>(0, 3)(rng);
                    for (int x = 0; x < kBrush; ++x) {
                        uint8_t& t = brush[size_t(y) * kBrush + size_t(x)];
                        if (!area.Contains(x, y))
                            t = 0;
                        else if (round % 4 == 1)
                            t = x < a || x >= b ? uint8_t(byte(rng)) : 255;
                    }
                }
                summary.Build(brush.data(), kBrush, kBrushRows, area);
                rows.known = summary.Pairs(), rows.knownFrom = summary.PairsFrom(), rows.knownTo = summary.PairsTo();
            }
            const int from = std::uniform_int_distribution<int>(0, w - 1)(rng);
            const int to = round < 10 ? w : std::uniform_int_distribution<int>(from + 1, w)(rng);
            // Straight: columns from tap0 on; a table: columns at one of the strides.
            const int wx = byte(rng);
            const int stride = strides[size_t(round % 6)];
            std::vector<int32_t> tap(static_cast<size_t>(w));
            std::vector<uint8_t> weight(static_cast<size_t>(w)), keep(static_cast<size_t>(w));
            const int64_t start = std::uniform_int_distribution<int>(0, 256 * 40)(rng);
            for (int x = 0; x < w; ++x) {
                const int64_t q = std::min<int64_t>(start + int64_t(stride) * x, 256 * (kBrush - 2) + 255);
                tap[size_t(x)] = int32_t(q >> 8);
                weight[size_t(x)] = uint8_t(bilinear ? q & 255 : 0);
                keep[size_t(x)] = byte(rng) < 230 ? 0xFF : 0;
            }
            scr::ColumnTableStore store;
            store.Build(tap, weight, keep, kBrush, bilinear ? 1 : 0);
            const auto draw = [&](const Level& level, std::vector<uint8_t>& out) {
                out = dst;
                rows.dst = out.data();
                switch (kind) {
                    case StraightPoint: level.straightPoint(rows, from, to, tap0); break;
                    case StraightBilinear: level.straightBilinear(rows, from, to, tap0, wx); break;
                    case TablePoint: level.tablePoint(rows, store.table(), from, to); break;
                    case TableBilinear: level.tableBilinear(rows, store.table(), from, to); break;
                }
            };
            std::vector<uint8_t> want, got;
            draw(scr::rows::ScalarLevel(), want);
            changed += want != dst;
            for (const Level& level : SimdLevels()) {
                draw(level, got);
                ASSERT_EQ(got, want) << level.name << ", kind " << int(kind) << ", round " << round << ", columns "
                                     << from << ".." << to << " of " << w << ", stride " << stride;
            }
        }
    EXPECT_GT(changed, 4 * 180 * 9 / 10);  // else the comparison proves little
}

}  // namespace
