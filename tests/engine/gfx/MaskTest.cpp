#include "GfxFixture.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/MaskedTexture.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Shader.h"

namespace {

using eng::Rgba;

std::shared_ptr<eng::RenderTexture> Mask(int w, int h, float value) {
    auto rt = std::make_shared<eng::RenderTexture>(w, h, 0, eng::TextureFormat::R8);
    eng::ActiveTargetScope scope(rt.get());
    eng::Graphics::Clear({value, 0, 0, 0});
    return rt;
}

// A red picture over a blue background; the mask fades it toward the background.
TEST_F(GfxTest, MaskFadesRendererAtZeroHalfAndOne) {
    MakeCamera({0, 0, 1, 1});
    auto* go = eng::GameObject::Create("Picture");
    auto* sr = go->AddComponent<eng::SpriteRenderer>();
    sr->sprite = eng::Sprite::Create(Solid(64, 64, {1, 0, 0, 1}), 32);  // 2 x 2 world units
    // Something else set by another part must survive the mask being added.
    eng::MaterialPropertyBlock block;
    block.SetFloat("_Other", 3);
    sr->SetPropertyBlock(block);

    struct Case {
        float mask;
        float red, blue;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{128 / 255.0f, 127 / 255.0f, 128 / 255.0f}, Case{1, 0, 1}}) {
        auto mask = Mask(16, 16, c.mask);
        eng::MaterialPropertyBlock b;
        sr->GetPropertyBlock(b);
        b.SetTexture("_MaskTex", mask);
        sr->SetPropertyBlock(b);
        eng::FrameRenderer::Get().Render();
        const Rgba centre = eng::FrameRenderer::Get().target().GetPixel(50, 100);
        EXPECT_NEAR(centre.r, c.red, 2 / 255.0f) << "mask " << c.mask;
        EXPECT_NEAR(centre.b, c.blue, 2 / 255.0f) << "mask " << c.mask;
        // Outside the picture the background shows.
        EXPECT_NEAR(eng::FrameRenderer::Get().target().GetPixel(2, 2).b, 1, 1e-6f);
    }
    eng::MaterialPropertyBlock after;
    sr->GetPropertyBlock(after);
    EXPECT_EQ(after.GetFloat(eng::Shader::PropertyToID("_Other")), 3);
}

// The direct kernel gives the same fade as the frame renderer's baked copy.
TEST_F(GfxTest, ErasableSpriteKernelFadesByMask) {
    eng::Mesh quad;
    quad.SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}});
    quad.SetUVs(0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    quad.SetTriangles(std::vector<int>{0, 1, 2, 2, 1, 3});
    auto mask = Mask(8, 8, 0);
    {  // right half erased
        eng::ActiveTargetScope s(mask.get());
        for (int y = 0; y < 8; ++y)
            for (int x = 4; x < 8; ++x) mask->SetPixel(x, y, {1, 0, 0, 1});
    }
    eng::RenderTexture rt(8, 8);
    eng::ActiveTargetScope scope(&rt);
    eng::Graphics::Clear({0, 0, 1, 1});
    eng::Material m(eng::Shader::Find("erasable sprite"));
    m.SetMainTexture(Solid(8, 8, {1, 0, 0, 1}));
    m.SetTexture(eng::ShaderIds::MaskTex(), mask);
    ASSERT_TRUE(m.SetPass(0));
    eng::Graphics::DrawMeshNow(quad, eng::Mat4(1));
    EXPECT_EQ(rt.GetPixel(1, 3), Rgba(1, 0, 0, 1));
    EXPECT_EQ(rt.GetPixel(6, 3), Rgba(0, 0, 1, 1));
}

// After a small mask change only the matching area of the display copy is rewritten:
// a source change made without Apply shows inside that area and nowhere else.
TEST_F(GfxTest, PartialMaskChangeRefreshesOnlyItsRegion) {
    auto src = Solid(64, 64, {1, 0, 0, 1});
    auto mask = Mask(32, 32, 0);
    eng::MaskedTexture mt;
    auto shown = mt.Update(src, mask);
    ASSERT_TRUE(shown);
    EXPECT_EQ(mt.lastRefresh(), shown->fullRect());
    EXPECT_TRUE(mt.Update(src, mask) && mt.lastRefresh().empty());  // nothing changed

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) src->SetPixel(x, y, {0, 1, 0, 1});  // no Apply

    // Erase mask texels 10..13 x 20..21 through a draw (drawing is what marks it dirty).
    {
        eng::Mesh q;
        auto clip = [](float t, int n) { return t / float(n) * 2 - 1; };
        q.SetVertices({{clip(10, 32), clip(20, 32), 0},
                       {clip(10, 32), clip(22, 32), 0},
                       {clip(14, 32), clip(20, 32), 0},
                       {clip(14, 32), clip(22, 32), 0}});
        q.SetTriangles(std::vector<int>{0, 1, 2, 2, 1, 3});
        eng::ActiveTargetScope s(mask.get());
        eng::Material m(eng::Shader::Find("unlit color"));
        m.SetColor({1, 1, 1, 1});
        m.SetFloat("_Blend", 1);
        ASSERT_TRUE(m.SetPass(0));
        eng::Graphics::DrawMeshNow(q, eng::Mat4(1));
    }
    shown = mt.Update(src, mask);
    const eng::IntRect r = mt.lastRefresh();
    ASSERT_FALSE(r.empty());
    // Source texels 20..27 x 40..43 carry the change; a texel or two of bilinear margin.
    EXPECT_LE(r.xMin, 20);
    EXPECT_GE(r.xMax, 28);
    EXPECT_LE(r.yMin, 40);
    EXPECT_GE(r.yMax, 44);
    EXPECT_LE(r.width() * r.height(), 16 * 12);
    EXPECT_EQ(shown->GetPixel(24, 41).a, 0);             // erased
    EXPECT_EQ(shown->GetPixel(r.xMin, r.yMin).g, 1);     // refreshed from the new source
    EXPECT_EQ(shown->GetPixel(5, 5), Rgba(1, 0, 0, 1));  // untouched: still the old copy
    EXPECT_EQ(shown->GetPixel(60, 60), Rgba(1, 0, 0, 1));
}

}  // namespace
