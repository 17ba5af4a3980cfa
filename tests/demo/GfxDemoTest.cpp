// The drawing demo scene, built as the game builds it and probed on the rendered frame.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "demo/GfxDemo.h"
#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Renderer.h"

namespace {

float Distance(eng::Rgba a, eng::Rgba b) {
    const eng::Rgba d = a - b;
    return std::sqrt(d.r * d.r + d.g * d.g + d.b * d.b);
}

class GfxDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Engine::Get().Reset();
        eng::Assets::SetContentDir(SCRUBLA_BUILD_DIR "/content");
        eng::Graphics::SetScreenSize(540, 960);
        eng::SceneManager::Register("gfx-demo", scr::BuildGfxDemo);
        ASSERT_TRUE(eng::SceneManager::LoadScene("gfx-demo"));
        // Forty frames of 1/60 s play two thirds of a second; the confetti must have live pieces
        // by then, as the test counts them.
        for (int i = 0; i < 40; ++i) eng::Engine::Get().Step(1.0f / 60.0f);
        demo = eng::FindObjectOfType<scr::GfxDemo>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use demo, picture
        // and cover without checking them again.
        ASSERT_TRUE(demo);
        ASSERT_TRUE(demo->picture && demo->picture->sprite);
        ASSERT_TRUE(demo->cover && demo->cover->sprite);
    }
    void TearDown() override { eng::Engine::Get().Reset(); }

    // Frame pixel showing texture coordinate uv of the cover sprite.
    eng::Rgba FrameAt(eng::Vec2 uv) const {
        const eng::Sprite& s = *demo->cover->sprite;
        const eng::Vec2 size = eng::Vec2(s.rect().width, s.rect().height) / s.pixelsPerUnit();
        // uv (0.5, 0.5) lands on the sprite's position and (0, 0) half a size less on both axes.
        // Just the position is taken from the transform, so this holds for a centred pivot with no
        // rotation or scale.
        const eng::Vec3 world = demo->cover->transform().position() + eng::Vec3((uv - 0.5f) * size, 0);
        const eng::Vec3 px = eng::Camera::main()->WorldToScreenPoint(world);
        // Reads what the last Render left in the target, so a change to the scene needs a Render
        // before the next probe.
        return eng::FrameRenderer::Get().target().GetPixel(int(px.x), int(px.y));
    }

    scr::GfxDemo* demo = nullptr;
};

// The frame is a full picture; inside the erased disc the cat beneath shows, outside it
// the wrapping, and the soft edge mixes both.
TEST_F(GfxDemoTest, FrameShowsPictureBeneathWhereErasedAndCoverElsewhere) {
    auto& fr = eng::FrameRenderer::Get();
    fr.Render();
    const eng::RenderTexture& t = fr.target();
    ASSERT_EQ(t.width(), 540);
    ASSERT_EQ(t.height(), 960);
    std::set<std::tuple<int, int, int>> colours;
    // The grid takes 40 rows of 30 pixels, 1200 samples in all.
    for (int y = 8; y < t.height(); y += 24)
        for (int x = 6; x < t.width(); x += 18) {
            const eng::Rgba p = t.GetPixel(x, y);
            colours.insert({int(p.r * 255), int(p.g * 255), int(p.b * 255)});
        }
    EXPECT_GT(colours.size(), 100u);  // a blank or one-sprite frame has a handful
    const eng::Rgba clear = eng::Camera::main()->backgroundColor;
    EXPECT_GT(Distance(t.GetPixel(2, 957), clear), 0.05f);  // backdrop art, not the clear colour
    ASSERT_TRUE(demo->confetti);
    EXPECT_GT(demo->confetti->gameObject()->GetComponentsInChildren<eng::ParticleSystem>().back()->particleCount(), 0);

    // No confetti piece may cover a probe.
    demo->confetti->Stop(true, eng::ParticleSystemStopBehavior::StopEmittingAndClear);
    fr.Render();
    const auto& cat = *demo->picture->sprite->texture();
    const auto& wrap = *demo->cover->sprite->texture();
    const eng::Vec2 c = scr::GfxDemo::kEraseCentre;
    const float r = scr::GfxDemo::kEraseRadius;
    struct Probe {
        eng::Vec2 uv;
        bool erased;
    };
    // The two offsets lie about 0.19 and 0.22 from the centre in uv. A change of kEraseRadius or
    // kEraseFeather must keep them inside the fully erased part, and the four corner probes
    // outside the disc.
    const Probe probes[] = {{c, true},
                            {c + eng::Vec2(-0.12f, 0.15f), true},
                            {c + eng::Vec2(0.2f, -0.1f), true},
                            {{0.08f, 0.08f}, false},
                            {{0.93f, 0.12f}, false},
                            {{0.1f, 0.92f}, false},
                            {{0.9f, 0.9f}, false}};
    for (const Probe& p : probes) {
        const eng::Rgba beneath = cat.Sample(p.uv), over = wrap.Sample(p.uv);
        // With the pictures more than 0.2 apart and a tolerance of 0.03 below, a pixel that shows
        // the wrong picture cannot pass.
        ASSERT_GT(Distance(beneath, over), 0.2f)
            << "probe cannot tell the pictures apart at " << p.uv.x << "," << p.uv.y;
        const eng::Rgba want = p.erased ? beneath : over;
        EXPECT_LT(Distance(FrameAt(p.uv), want), 0.03f)
            << (p.erased ? "erased" : "covered") << " probe " << p.uv.x << "," << p.uv.y;
    }

    // Half way through the feather the wrapping is about half gone.
    const eng::Vec2 edge = c + eng::Vec2(r - scr::GfxDemo::kEraseFeather * 0.5f, 0);
    const float maskMid = demo->mask->Sample(edge).r;
    EXPECT_GT(maskMid, 0.3f);
    EXPECT_LT(maskMid, 0.7f);
    // The even mix is exact for a mask of 0.5 only, hence the wider tolerance: at 0.6, pictures
    // 0.5 apart shift the blend by 0.05.
    const eng::Rgba mixed = 0.5f * (cat.Sample(edge) + wrap.Sample(edge));
    EXPECT_LT(Distance(FrameAt(edge), mixed), 0.12f);
}

}  // namespace
