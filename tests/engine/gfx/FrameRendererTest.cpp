/*
 * Renders small scenes and reads pixels back to check draw order, overlay passes, a particle
 * system's life from burst to end, and when the frame number moves. All tests share the one
 * FrameRenderer, so an overlay pass added by a test is removed again by its id, and frame numbers
 * are compared with a starting value instead of with fixed ones. Particle time moves only through
 * explicit engine steps, which keeps the counts exact.
 */
#include <filesystem>

#include "GfxFixture.h"
#include "engine/core/Random.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/Renderer.h"
#include "support/TempDir.h"

namespace {

using eng::Rgba;

// The texture is white, so the tint alone is the drawn colour and pixels can be compared exactly.
// The component is returned so that a test can recolour it between frames.
eng::SpriteRenderer* Square(const char* name, eng::Vec3 pos, Rgba color, int order) {
    auto* go = eng::GameObject::Create(name);
    go->transform().SetPosition(pos);
    auto* sr = go->AddComponent<eng::SpriteRenderer>();
    sr->sprite = eng::Sprite::Create(eng::Texture2D::WhiteTexture(), 0.5f);  // 2 x 2 units
    sr->color = color;
    sr->sortingOrder = order;
    return sr;
}

// Sorting order wins over creation and depth; equal orders draw farther ones first;
// overlays draw last; the PNG written holds the frame.
TEST_F(GfxTest, FrameDrawsRenderersBySortingOrderThenOverlays) {
    MakeCamera({0, 0, 0, 1});
    // A unit is 20 pixels and the origin is at (50, 100). Red spans x 30 to 70 and green 40 to 80,
    // so x = 50 lies in both and x = 75 in green alone.
    Square("Top", {0, 0, 0}, {1, 0, 0, 1}, 5);
    Square("Bottom", {0.5f, 0, 0}, {0, 1, 0, 1}, 1);
    Square("Near", {-1.5f, 3, -1}, {1, 1, 0, 1}, 0);
    // Made after the near square at the same place and order, so drawing by creation would leave
    // blue on top.
    Square("Far", {-1.5f, 3, 1}, {0, 0, 1, 1}, 0);
    auto& fr = eng::FrameRenderer::Get();
    bool overlaySawFrame = false;
    const int id = fr.AddOverlayPass([&](eng::RenderTexture& t) {
        // Seeing red here proves that the pass runs after the squares; the white corner shows that
        // it writes into the same target.
        overlaySawFrame = t.GetPixel(50, 100) == Rgba(1, 0, 0, 1);
        t.SetPixel(0, 0, {1, 1, 1, 1});
    });
    fr.Render();
    fr.RemoveOverlayPass(id);
    const eng::RenderTexture& t = fr.target();
    ASSERT_EQ(t.width(), 100);
    ASSERT_EQ(t.height(), 200);
    EXPECT_EQ(t.GetPixel(50, 100), Rgba(1, 0, 0, 1));  // red over green where both cover
    EXPECT_EQ(t.GetPixel(75, 100), Rgba(0, 1, 0, 1));  // green alone
    EXPECT_EQ(t.GetPixel(20, 160), Rgba(1, 1, 0, 1));  // near over far
    EXPECT_EQ(t.GetPixel(95, 5), Rgba(0, 0, 0, 1));    // background
    EXPECT_TRUE(overlaySawFrame);
    EXPECT_EQ(t.GetPixel(0, 0), Rgba(1, 1, 1, 1));
    // The four squares count, the overlay pass does not.
    EXPECT_EQ(fr.lastDrawCount(), 4);

    TempDir dir;
    const std::string file = dir.path + "/frame.png";
    ASSERT_TRUE(eng::SavePNG(t, file));
    auto back = eng::Texture2D::LoadPNG(file);
    ASSERT_TRUE(back);
    for (auto [x, y] : {std::pair{50, 100}, {75, 100}, {20, 160}, {0, 0}})
        EXPECT_EQ(back->GetPixel(x, y), t.GetPixel(x, y)) << x << "," << y;
    std::filesystem::remove(file);
}

TEST_F(GfxTest, ConfettiBurstsFallsAndStopsWithChildren) {
    eng::Random::Seed(7);
    MakeCamera({0, 0, 0, 1});
    auto* root = eng::GameObject::Create("Confetti");
    auto* ps = root->AddComponent<eng::ParticleSystem>();
    ps->burstCount = 50;
    ps->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    // Equal ends fix the lifetime at 2 seconds, so a step of 2.1 outlasts every particle of this
    // system.
    ps->startLifetime = {2, 2};
    auto* child = eng::GameObject::Create("Sparks");
    child->transform().SetParent(&root->transform());
    auto* cps = child->AddComponent<eng::ParticleSystem>();
    cps->burstCount = 10;
    eng::Engine::Get().Step(0.0f);

    ps->Play();
    // The burst is there as soon as Play returns, with no step between, and Play reaches the child
    // by default.
    EXPECT_EQ(ps->particleCount(), 50);
    EXPECT_EQ(cps->particleCount(), 10);
    for (const auto& p : ps->particles()) EXPECT_TRUE(p.color == Rgba(1, 0, 0, 1) || p.color == Rgba(0, 1, 0, 1));
    // Half a second is well inside the lifetime of 2, so no particle has died and index 0 is still
    // the same one.
    const float vy0 = ps->particles()[0].velocity.y;
    eng::Engine::Get().Step(0.5f);
    EXPECT_LT(ps->particles()[0].velocity.y, vy0);  // gravity pulls down
    eng::FrameRenderer::Get().Render();
    int lit = 0;
    const auto& t = eng::FrameRenderer::Get().target();
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) lit += t.GetPixel(x, y) != Rgba(0, 0, 0, 1);
    // Positions are random, so the test asks only that something was drawn.
    EXPECT_GT(lit, 0);

    ps->Stop(true, eng::ParticleSystemStopBehavior::StopEmitting);
    EXPECT_EQ(ps->particleCount(), 50);  // live ones stay
    EXPECT_TRUE(ps->isAlive());
    ps->Stop(true, eng::ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(cps->particleCount(), 0);
    EXPECT_FALSE(cps->isPlaying());

    ps->Play(false);  // replay without children
    // The child was cleared above, so a count of 0 shows that Play(false) left it alone.
    EXPECT_EQ(cps->particleCount(), 0);
    eng::Engine::Get().Step(2.1f);  // past every lifetime
    EXPECT_EQ(ps->particleCount(), 0);
    // Playing ends by itself once the last particle is gone, without a call to Stop.
    EXPECT_FALSE(ps->isPlaying());
}

}  // namespace

namespace {

// A frame whose bytes equal the last one's is no new frame; any change, an overlay's
// too, is one.
TEST_F(GfxTest, FrameNumberMovesOnlyWhenTheFrameChanges) {
    MakeCamera({0, 0, 0, 1});
    auto* sq = Square("Square", {0, 0, 0}, {1, 0, 0, 1}, 0);
    auto& fr = eng::FrameRenderer::Get();
    fr.Render();
    const uint64_t first = fr.frameNumber();
    fr.Render();
    EXPECT_FALSE(fr.frameChanged());
    EXPECT_EQ(fr.frameNumber(), first);
    sq->color = {0, 1, 0, 1};
    fr.Render();
    EXPECT_TRUE(fr.frameChanged());
    EXPECT_EQ(fr.frameNumber(), first + 1);
    bool dot = true;
    const int id = fr.AddOverlayPass([&](eng::RenderTexture& t) {
        if (dot) t.SetPixel(3, 3, {1, 1, 1, 1});
    });
    fr.Render();
    EXPECT_EQ(fr.frameNumber(), first + 2);
    // The pass writes its dot again, but the bytes stay equal, so the number does not move.
    fr.Render();
    EXPECT_EQ(fr.frameNumber(), first + 2);
    // Without the dot the picture equals that of first + 1 again, yet it counts as new: the
    // comparison is with the last frame, not with earlier ones.
    dot = false;
    fr.Render();
    EXPECT_EQ(fr.frameNumber(), first + 3);
    fr.RemoveOverlayPass(id);
}

}  // namespace
