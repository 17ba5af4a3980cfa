/*
 * Holds texture sampling, sprite blending and texture change tracking to numbers worked out by
 * hand. The sampling test sends each coordinate through the raster kernel and through
 * Texture2D::Sample, so both paths must match one table. The blend test draws a quad over a whole
 * small target and reads one pixel back. The version test draws nothing: it marks rectangles dirty
 * and queries the history.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Sampling.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"

namespace {

using eng::FilterMode;
using eng::Rgba;

// 4 x 1 texels with red 0, 100, 200, 40.
std::shared_ptr<eng::Texture2D> Row() {
    auto t = std::make_shared<eng::Texture2D>(4, 1);
    const uint8_t reds[4] = {0, 100, 200, 40};
    for (int x = 0; x < 4; ++x) t->data()[x * 4] = reds[x], t->data()[x * 4 + 3] = 255;
    return t;
}

TEST(Sampling, TexelCentresEdgesAndClamping) {
    struct Case {
        float u;
        FilterMode f;
        float red;  // in 0..255
    };
    // Texel i has its centre at (i + 0.5) / 4. Point takes texel floor(u * 4), kept in 0..3: 0.25
    // gives texel 1, 7.0 gives texel 3. Bilinear works from u * 4 - 0.5: 0.3125 gives 0.75, so
    // 0.25 * 0 + 0.75 * 100 = 75.
    const Case cases[] = {
        {0.125f, FilterMode::Point, 0},    {0.375f, FilterMode::Point, 100},    {0.999f, FilterMode::Point, 40},
        {0.25f, FilterMode::Point, 100},   {-3.0f, FilterMode::Point, 0},       {7.0f, FilterMode::Point, 40},
        {0.125f, FilterMode::Bilinear, 0}, {0.375f, FilterMode::Bilinear, 100}, {0.625f, FilterMode::Bilinear, 200},
        {0.25f, FilterMode::Bilinear, 50},                                   // edge: halfway
        {0.5f, FilterMode::Bilinear, 150}, {0.0f, FilterMode::Bilinear, 0},  // clamped border
        {1.0f, FilterMode::Bilinear, 40},  {-1.0f, FilterMode::Bilinear, 0},    {0.3125f, FilterMode::Bilinear, 75},
    };
    auto tex = Row();
    const auto s = eng::raster::Sampler::Of(tex.get());
    for (const Case& c : cases) {
        // Needed for tex->Sample; the kernel gets its filter as a template argument, so one
        // Sampler serves both modes.
        tex->filterMode = c.f;
        const float viaKernel = c.f == FilterMode::Point ? eng::raster::Sample4<FilterMode::Point>(s, c.u, 0.5f).r
                                                         : eng::raster::Sample4<FilterMode::Bilinear>(s, c.u, 0.5f).r;
        EXPECT_NEAR(viaKernel * 255, c.red, 0.01f) << "u " << c.u << " filter " << int(c.f);
        EXPECT_NEAR(tex->Sample({c.u, 0.5f}).r * 255, c.red, 0.01f) << "u " << c.u;
    }
}

// The sprite kernel's blend modes on an RGBA target that holds (0.2, 0.4, 0.6, 1).
TEST(Sampling, SpriteBlendModes) {
    struct Case {
        float blend;
        Rgba src;
        Rgba expected;
    };
    // Blend 0 stores the source as it is. Blend 1 keeps the larger value per channel: max(0.1,
    // 0.4) = 0.4. Blend 2 weighs colour by source alpha, 1 * 0.5 + 0.2 * 0.5 = 0.6, but not alpha
    // itself, 0.5 + 1 * 0.5 = 1, so an opaque target stays opaque.
    const Case cases[] = {
        {0, {1, 0, 0, 0.5f}, {1, 0, 0, 0.5f}},
        {1, {1, 0.1f, 0.5f, 0.5f}, {1, 0.4f, 0.6f, 1}},
        {2, {1, 0, 0, 0.5f}, {0.6f, 0.2f, 0.3f, 1}},
        {2, {1, 1, 1, 0}, {0.2f, 0.4f, 0.6f, 1}},
    };
    eng::Mesh quad;
    quad.SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}});
    quad.SetUVs(0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    quad.SetTriangles(std::vector<int>{0, 1, 2, 2, 1, 3});
    eng::Graphics::SetViewProjection(eng::Mat4(1));
    for (const Case& c : cases) {
        eng::RenderTexture rt(4, 4);
        eng::ActiveTargetScope scope(&rt);
        eng::Graphics::Clear({0.2f, 0.4f, 0.6f, 1});
        eng::Material m(eng::Shader::Find("unlit color"));
        m.SetColor(c.src);
        m.SetFloat("_Blend", c.blend);
        ASSERT_TRUE(m.SetPass(0));
        eng::Graphics::DrawMeshNow(quad, eng::Mat4(1));
        const Rgba got = rt.GetPixel(1, 2);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], c.expected[k], 1.5f / 255) << "blend " << c.blend << " ch " << k;
        EXPECT_EQ(rt.DirtySince(0), rt.fullRect());
    }
}

// Versions name one state of a texture's pixels for the whole run: changes to different
// textures never share one (caches key on texture and version), and each texture's
// change history still answers for itself.
TEST(Texture, VersionsAreUniqueAcrossTexturesAndHistoriesStayApart) {
    eng::Texture2D a(8, 8), b(8, 8);
    std::vector<uint64_t> seen = {a.version(), b.version()};
    const uint64_t aStart = a.version(), bStart = b.version();
    a.MarkDirty({0, 0, 2, 2});
    seen.push_back(a.version());
    b.MarkDirty({4, 4, 8, 8});
    seen.push_back(b.version());
    a.MarkDirty({1, 1, 3, 3});
    seen.push_back(a.version());
    // Sorting puts equal versions side by side, where adjacent_find would meet them.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    // Rectangles are corner pairs, and the answer is the box around this texture's own changes:
    // {0, 0, 2, 2} and {1, 1, 3, 3} give {0, 0, 3, 3}.
    EXPECT_EQ(a.DirtySince(aStart), (eng::IntRect{0, 0, 3, 3}));
    EXPECT_EQ(b.DirtySince(bStart), (eng::IntRect{4, 4, 8, 8}));
    EXPECT_TRUE(a.DirtySince(a.version()).empty());
}

}  // namespace
