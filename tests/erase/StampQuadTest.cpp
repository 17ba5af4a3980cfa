// Stamps drawn straight from the picture against the same stamps rasterized, at corner
// positions chosen in 1/256 texel: on the grid, between texel centres, on a centre (which
// must be left to the rasterizer), off the target's edges, and overlapping.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture.h"
#include "erase/MaskUpdate.h"
#include "erase/RowKernels.h"

namespace {

using namespace eng;

// Half of it, 32, is the divisor in Draw's clip step, so texel 0 goes to -1, 64 to 1 and 10 to
// -0.6875.
constexpr int kSize = 64;  // target texels; identity view: clip = texel / 32 - 1

// Opaque out to 0.6 of the radius, uneven partial alpha from there to the rim, clear beyond it.
// Texel (0, 0) lies at hypot(7.5, 7.5) / 8 = 1.33, so the corners are clear; the ramp (7x + 3y) /
// 29 without its whole part differs between neighbours, so a picture shifted by a texel shows in
// the bytes.
std::shared_ptr<Texture2D> Picture() {
    auto tex = std::make_shared<Texture2D>(16, 16, TextureFormat::RGBA8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float d = std::hypot(x + 0.5f - 8, y + 0.5f - 8) / 8;
            const float a = std::fmod(float(x * 7 + y * 3) / 29.0f, 1.0f) * (d < 1 ? 1.0f : 0.0f);
            tex->SetPixel(x, y, Rgba(0, 0, 0, d < 0.6f ? 1.0f : a));
        }
    return tex;
}

// The default size equals the picture's 16 x 16 texels, which gives one picture texel to each
// target texel.
struct Stamp {
    float left, bottom;  // texels
    float width = 16, height = 16;
};

struct Case {
    std::string name;
    std::vector<Stamp> stamps;
    int straight;  // stamps expected to be drawn from the picture
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Puts the stamps into one mesh and draws it on a fresh target, with the straight path switched on
// or off. The switch is global, so it is set back to true before returning.
std::vector<uint8_t> Draw(const std::vector<Stamp>& stamps, bool straight, uint64_t& drawnStraight) {
    Mesh mesh;
    std::vector<Vec3> v;
    std::vector<Vec2> uv;
    std::vector<int> tris;
    const auto clip = [](float texel) { return texel / (kSize / 2) - 1; };
    for (const Stamp& s : stamps) {
        const float l = clip(s.left), r = clip(s.left + s.width), b = clip(s.bottom), t = clip(s.bottom + s.height);
        const int k = int(v.size());
        // Corners go bottom left, top left, bottom right, top right; the two triangles share the
        // diagonal between corners 1 and 2.
        v.insert(v.end(), {{l, b, 0}, {l, t, 0}, {r, b, 0}, {r, t, 0}});
        uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
        tris.insert(tris.end(), {k, k + 1, k + 2, k + 2, k + 1, k + 3});
    }
    mesh.SetVertices(v);
    mesh.SetUVs(0, uv);
    mesh.SetTriangles(tris);
    RenderTexture target(kSize, kSize, 0, TextureFormat::R8);
    target.Create();
    static const auto picture = Picture();
    scr::oneToOneStamps = straight;
    // The counter runs on from draw to draw, so this draw's share is the difference.
    const uint64_t before = scr::OneToOneStampCount();
    scr::DrawStamps(target, mesh, Mat4(1), picture.get(), false);
    drawnStraight = scr::OneToOneStampCount() - before;
    scr::oneToOneStamps = true;
    // The target ends with this call, so its bytes are copied out.
    return {target.data(), target.data() + target.byteSize()};
}

class StampQuadTest : public ::testing::TestWithParam<Case> {};

// With every row kernel this machine runs.
TEST_P(StampQuadTest, SameBytesAsRasterizedStamps) {
    // The reference must not take the straight path itself, or the comparison below would prove
    // nothing.
    uint64_t none = 0;
    const std::vector<uint8_t> plain = Draw(GetParam().stamps, false, none);
    EXPECT_EQ(none, 0u);
    int drawn = 0;
    for (uint8_t b : plain) drawn += b != 0;
    // Guards against two blank targets passing as equal.
    EXPECT_GT(drawn, 20);
    const scr::rows::Level chosen = scr::rows::InUse();
    for (const scr::rows::Level& level : scr::rows::Levels()) {
        scr::rows::Use(level);
        uint64_t straight = 0;
        const std::vector<uint8_t> fast = Draw(GetParam().stamps, true, straight);
        // Put back before the checks, since a failing ASSERT leaves the test at once and would
        // keep this level for later tests.
        scr::rows::Use(chosen);
        EXPECT_EQ(straight, uint64_t(GetParam().straight)) << level.name;
        for (size_t i = 0; i < fast.size(); ++i)
            ASSERT_EQ(int(fast[i]), int(plain[i])) << level.name << ", texel " << i % kSize << ", " << i / kSize;
    }
}

constexpr float k256 = 1.0f / 256;

// A side at x.5 runs through texel centres, so that stamp is expected to be rasterized; 129/256 =
// 0.504 and 127/256 = 0.496 lie just either side of one. A stamp 17 texels wide no longer matches
// the picture. In Overlapping the third of five stamps starts at 8.5, which leaves 4 straight ones
// mixed with a rasterized one.
INSTANTIATE_TEST_SUITE_P(
    Corners, StampQuadTest,
    ::testing::Values(Case{"BetweenCentres", {{10 + 37 * k256, 20 + 200 * k256}}, 1}, Case{"OnTheGrid", {{10, 20}}, 1},
                      Case{"JustPastACentre", {{10 + 129 * k256, 20 + 127 * k256}}, 1},
                      Case{"LeftSideOnCentres", {{10.5f, 20.25f}}, 0},
                      Case{"BottomSideOnCentres", {{10.25f, 20.5f}}, 0},
                      Case{"OverTheEdges", {{-5 + 3 * k256, 52 + 100 * k256}, {55 + 9 * k256, -7 + 250 * k256}}, 2},
                      Case{"WiderThanThePicture", {{10 + 37 * k256, 20 + 3 * k256, 17, 16}}, 0},
                      Case{"Overlapping",
                           {{4 + 11 * k256, 30 + 60 * k256},
                            {6 + 80 * k256, 30 + 61 * k256},
                            {8.5f, 31},
                            {11 + 5 * k256, 29 + 250 * k256},
                            {13 + 200 * k256, 30 + 60 * k256}},
                           4}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
