#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/gfx/Raster.h"
#include "engine/gfx/Texture.h"

namespace {

using eng::Vec2;
using eng::Vec4;
using eng::raster::Vertex;

// Counts how often each texel is written.
struct CountFs {
    void operator()(uint8_t* d, const float*) const { ++*d; }
};

struct Grid {
    int w, h;
    std::vector<uint8_t> px;
    Grid(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_), 0) {}
    eng::raster::Target target() { return {px.data(), w, h, 1, {}}; }
    uint8_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    // Texel-space position (0..w, 0..h) to a clip-space vertex.
    Vertex<0> V(float x, float y) const {
        Vertex<0> v;
        v.clip = Vec4(x / float(w) * 2 - 1, y / float(h) * 2 - 1, 0, 1);
        return v;
    }
    void Tri(Vec2 a, Vec2 b, Vec2 c) {
        CountFs fs;
        eng::raster::DrawTriangle<0>(target(), V(a.x, a.y), V(b.x, b.y), V(c.x, c.y), fs);
    }
};

// Two triangles of a quad whose diagonal runs through texel centres: each texel once.
TEST(Raster, SharedDiagonalThroughCentresIsWrittenOnce) {
    for (bool flipWinding : {false, true}) {
        Grid g(8, 8);
        if (flipWinding) {
            g.Tri({0, 0}, {8, 8}, {8, 0});
            g.Tri({0, 0}, {0, 8}, {8, 8});
        } else {
            g.Tri({0, 0}, {8, 0}, {8, 8});
            g.Tri({0, 0}, {8, 8}, {0, 8});
        }
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(g.at(x, y), 1) << x << "," << y << " winding " << flipWinding;
    }
}

// A fan that tiles the whole target, with its hub on a texel centre and spokes that run
// horizontally, vertically and diagonally through texel centres: no gap, no overlap.
TEST(Raster, FanOfTrianglesCoversEveryTexelExactlyOnce) {
    struct Case {
        Vec2 hub;
        std::vector<Vec2> rim;
    };
    const std::vector<Case> cases = {
        {{4.5f, 4.5f}, {{0, 0}, {4.5f, 0}, {9, 0}, {9, 4.5f}, {9, 9}, {4.5f, 9}, {0, 9}, {0, 4.5f}}},
        {{3.5f, 5.5f}, {{0, 0}, {2.25f, 0}, {9, 0}, {9, 3}, {9, 9}, {6.5f, 9}, {0, 9}, {0, 7.75f}}},
        {{2.0f, 2.0f}, {{0, 0}, {9, 0}, {9, 1.5f}, {9, 9}, {1, 9}, {0, 9}, {0, 2.0f}}},
    };
    for (const Case& c : cases) {
        Grid g(9, 9);
        for (size_t i = 0; i < c.rim.size(); ++i) g.Tri(c.hub, c.rim[i], c.rim[(i + 1) % c.rim.size()]);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(g.at(x, y), 1) << "texel " << x << "," << y << " hub " << c.hub.x << "," << c.hub.y;
    }
}

// A texel whose centre lies exactly on an edge of a lone triangle: left/top edges own it,
// right/bottom edges do not, so adjacent triangles never both write it.
TEST(Raster, EdgeOwnershipFollowsTopLeftRule) {
    Grid g(4, 4);
    // Rectangle from x=0.5 to 2.5, y=0.5 to 2.5 in two triangles: centres on every edge.
    g.Tri({0.5f, 0.5f}, {2.5f, 0.5f}, {2.5f, 2.5f});
    g.Tri({0.5f, 0.5f}, {2.5f, 2.5f}, {0.5f, 2.5f});
    // Left column (x centre 0.5) and top row (y centre 2.5) are in; right and bottom out.
    EXPECT_EQ(g.at(0, 1), 1);
    EXPECT_EQ(g.at(1, 2), 1);
    EXPECT_EQ(g.at(0, 2), 1);
    EXPECT_EQ(g.at(2, 1), 0);
    EXPECT_EQ(g.at(1, 0), 0);
    EXPECT_EQ(g.at(1, 1), 1);
}

// Triangles far outside the guard band, or crossing w = 0, are clipped, not wrapped.
TEST(Raster, HugeAndBehindEyeTrianglesAreClipped) {
    Grid g(16, 16);
    Vertex<0> a, b, c;
    a.clip = Vec4(-1e7f, -1e7f, 0, 1);
    b.clip = Vec4(3e7f, -1e7f, 0, 1);
    c.clip = Vec4(-1e7f, 3e7f, 0, 1);
    CountFs fs;
    eng::raster::DrawTriangle<0>(g.target(), a, b, c, fs);
    for (uint8_t v : g.px) ASSERT_EQ(v, 1);

    Grid h(16, 16);
    a.clip = Vec4(-1, -1, 0, 1);
    b.clip = Vec4(1, -1, 0, 1);
    c.clip = Vec4(0, 1, 0, -0.5f);  // behind the eye
    eng::raster::DrawTriangle<0>(h.target(), a, b, c, fs);
    int covered = 0;
    for (uint8_t v : h.px) {
        ASSERT_LE(v, 1);
        covered += v;
    }
    EXPECT_GT(covered, 0);
}

// Varyings are interpolated barycentrically: a varying equal to the texel-space position
// reads back as each texel's centre.
TEST(Raster, VaryingsInterpolateToTexelCentres) {
    const int w = 32, h = 16;
    std::vector<float> got(size_t(w) * size_t(h) * 2, -1);
    std::vector<uint8_t> dummy(size_t(w) * size_t(h), 0);
    eng::raster::Target t{dummy.data(), w, h, 1, {}};
    auto V = [&](float x, float y) {
        Vertex<2> v;
        v.clip = Vec4(x / w * 2 - 1, y / h * 2 - 1, 0, 1);
        v.var = {x, y};
        return v;
    };
    auto fs = [&](uint8_t* d, const float* var) {
        const size_t i = size_t(d - dummy.data());
        got[i * 2] = var[0];
        got[i * 2 + 1] = var[1];
    };
    eng::raster::DrawTriangle<2>(t, V(0, 0), V(w, 0), V(0, h), fs);
    eng::raster::DrawTriangle<2>(t, V(w, 0), V(w, h), V(0, h), fs);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            ASSERT_NEAR(got[i * 2], x + 0.5f, 1e-3f);
            ASSERT_NEAR(got[i * 2 + 1], y + 0.5f, 1e-3f);
        }
}

// Vertex snapping rounds as std::llround does, halves away from zero included.
TEST(Raster, PositionRoundingMatchesTheLibrary) {
    const double cases[] = {0.0,
                            0.5,
                            -0.5,
                            1.5,
                            -1.5,
                            2.4999999999999996,
                            -2.4999999999999996,
                            2.5,
                            -2.5,
                            1e9 + 0.5,
                            -1e9 - 0.5,
                            123456.49,
                            -123456.51,
                            4503599627370495.5,
                            1e17,
                            -1e17,
                            0.49999999999999994};
    for (const double x : cases) EXPECT_EQ(eng::raster::detail::RoundHalfAway(x), std::llround(x)) << x;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> any(-3e7, 3e7);
    for (int i = 0; i < 20000; ++i) {
        const double x = std::floor(any(rng)) + (i % 4) * 0.25;  // many exact quarters and halves
        ASSERT_EQ(eng::raster::detail::RoundHalfAway(x), std::llround(x)) << x;
    }
}

// Passing over full texels gives the first texel below 255 at or after i, for every row
// length, start and pattern (runs that end inside and past the 16-texel steps).
TEST(Raster, SkipFullFindsTheFirstTexelBelowTop) {
    std::mt19937 rng(5);
    for (int count = 0; count <= 40; ++count)
        for (int trial = 0; trial < 30; ++trial) {
            std::vector<uint8_t> row(size_t(count) + 1, 0);
            const int fullUpTo = int(rng() % unsigned(count + 1));
            for (int k = 0; k < count; ++k) row[size_t(k)] = k < fullUpTo || rng() % 4 ? 255 : uint8_t(rng() % 255);
            row[size_t(count)] = 7;  // past the end: never reported
            for (int i = 0; i <= count; ++i) {
                int want = i;
                while (want < count && row[size_t(want)] == 255) ++want;
                ASSERT_EQ(eng::raster::SkipFullR8(row.data(), i, count), want) << "count " << count << " from " << i;
            }
        }
}

}  // namespace
