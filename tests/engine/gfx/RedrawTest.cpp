// Redrawing only what changed must give the bytes of a full redraw, frame after frame,
// whatever changed; a frame in which nothing changed draws nothing.
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "BusyScene.h"
#include "GfxFixture.h"
#include "engine/gfx/FrameRenderer.h"

namespace {

using namespace eng;

// The fixture builds one busy scene, and the tests change it and compare what the shared
// FrameRenderer leaves in its target. RenderAndCheck is the central step: it renders
// incrementally, keeps the bytes and the redrawn area in a Frame, then forces a full redraw of the
// same state as the reference. That reference lands in the same target, so the next incremental
// frame starts from fully redrawn bytes and a mismatch points at the latest change, not at an
// older one.
struct Frame {
    std::vector<uint8_t> bytes;
    long long redrawn = 0;
};

// Renders (redrawing what changed), then redraws the same state in full and compares.
Frame RenderAndCheck(const std::string& what) {
    auto& fr = FrameRenderer::Get();
    fr.Render();
    RenderTexture& t = fr.target();
    // Bytes and area are copied out now because the second Render overwrites the same target and
    // replaces the area with that of the full redraw.
    Frame f{std::vector<uint8_t>(t.data(), t.data() + t.byteSize()), fr.lastRedrawArea()};
    // Without this the second Render would find nothing changed, and the frame would be compared
    // with itself.
    fr.RedrawAll();
    fr.Render();
    if (std::memcmp(f.bytes.data(), t.data(), t.byteSize()) != 0) {
        // The scan needs no bound, since memcmp has already found a difference. With four bytes
        // per texel and a width of 120, byte 485 is texel 121, reported as (1, 1).
        size_t i = 0;
        while (f.bytes[i] == t.data()[i]) ++i;
        ADD_FAILURE() << "after " << what << ": texel (" << (i / 4) % size_t(t.width()) << ", "
                      << (i / 4) / size_t(t.width()) << ") differs from a full redraw";
    }
    return f;
}

class Redraw : public GfxTest {
protected:
    // The lists are gathered once, after the scene is built. An object that a change hides
    // therefore stays in them, and a later pick can show it again.
    void SetUp() override {
        GfxTest::SetUp();
        Graphics::SetScreenSize(120, 200);
        busy::Build(120, 200);
        renderers = Renderer::All();
        for (Camera* c : Camera::allCameras()) cameras.push_back(c);
        for (ParticleSystem* p : ParticleSystem::All()) particles.push_back(p);
        for (Renderer* r : renderers)
            if (auto* m = r->propertyBlock().FindTexture(ShaderIds::MaskTex()))
                masks.push_back(std::static_pointer_cast<RenderTexture>(*m));
    }
    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<ParticleSystem*> particles;
    std::vector<std::shared_ptr<RenderTexture>> masks;
};

TEST_F(Redraw, EveryFrameOfRandomChangesEqualsAFullRedraw) {
    // The fixed seed repeats the same run of changes, so a failure can be reproduced.
    std::mt19937 rng(4);
    // Gives an index from 0 to n - 1; n must not be zero.
    auto pick = [&](size_t n) { return size_t(rng() % n); };
    auto unit = [&] { return std::uniform_real_distribution<float>(-1, 1)(rng); };
    // Draws again until a sprite turns up, so the scene must hold at least one SpriteRenderer or
    // this never returns.
    auto sprite = [&] {
        for (;;)
            if (auto* s = dynamic_cast<SpriteRenderer*>(renderers[pick(renderers.size())])) return s;
    };
    // Each entry only alters state and leaves rendering to the loop below; its name ends up in the
    // failure message.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"a move",
         [&] {
             Transform& t = renderers[pick(renderers.size())]->transform();
             t.SetPosition(t.position() + Vec3(unit(), unit(), 0) * 0.3f);
         }},
        {"a turn",
         [&] {
             Transform& t = renderers[pick(renderers.size())]->transform();
             t.SetEulerAngles(t.eulerAngles() + Vec3(0, 0, unit() * 20));
         }},
        {"a scale",
         [&] {
             Transform& t = renderers[pick(renderers.size())]->transform();
             t.SetLocalScale(t.localScale() * (1 + unit() * 0.2f));
         }},
        {"a tint",
         [&] {
             sprite()->color = {1, 0.5f + unit() * 0.5f, 1, 0.6f + unit() * 0.4f};
         }},
        {"a flip",
         [&] {
             auto* s = sprite();
             s->flipY = !s->flipY;
         }},
        {"a sorting order", [&] { renderers[pick(renderers.size())]->sortingOrder = int(pick(25)) - 3; }},
        {"hiding or showing",
         [&] {
             GameObject* go = renderers[pick(renderers.size())]->gameObject();
             go->SetActive(!go->activeSelf());
         }},
        {"another sprite",
         [&] {
             auto* s = sprite();
             s->sprite = Sprite::Create(busy::Noise(20, 30, rng()), 12);
         }},
        {"erasing a mask",
         [&] {
             auto& m = masks[pick(masks.size())];
             // Only the corner of r is used. The box excludes its max edges and reaches at most x
             // = 19 + 1 + 9 = 29 and y = 14 + 1 + 7 = 22, so a mask must be at least 29 by 22
             // texels.
             const IntRect r{int(pick(20)), int(pick(15)), 0, 0};
             const IntRect box{r.xMin, r.yMin, r.xMin + 1 + int(pick(10)), r.yMin + 1 + int(pick(8))};
             for (int y = box.yMin; y < box.yMax; ++y)
                 for (int x = box.xMin; x < box.xMax; ++x) m->data()[y * m->width() + x] = uint8_t(rng());
             // The bytes were written through the raw pointer, so the box has to name every texel
             // touched.
             m->MarkDirty(box);
         }},
        {"repainted texels",
         [&] {
             auto tex = std::const_pointer_cast<Texture>(sprite()->sprite->texture());
             tex->SetPixel(int(pick(8)), int(pick(8)), {1, 0, 0, 1});
             tex->MarkAllDirty();
         }},
        {"a filter mode",
         [&] {
             auto tex = std::const_pointer_cast<Texture>(sprite()->sprite->texture());
             tex->filterMode = tex->filterMode == FilterMode::Point ? FilterMode::Bilinear : FilterMode::Point;
         }},
        {"a material colour",
         [&] {
             for (Renderer* r : renderers)
                 if (auto* mr = dynamic_cast<MeshRenderer*>(r)) mr->material->SetColor({1, 1, 0.5f + unit() * 0.5f, 1});
         }},
        {"a mesh",
         [&] {
             for (Renderer* r : renderers)
                 if (auto* f = r->gameObject()->GetComponent<MeshFilter>()) {
                     // This is a copy; the moved vertex reaches the mesh only through SetVertices.
                     auto v = f->mesh->vertices();
                     v[pick(v.size())] += Vec3(unit(), unit(), 0) * 0.5f;
                     f->mesh->SetVertices(v);
                 }
         }},
        {"a camera",
         [&] {
             Camera* c = cameras[pick(cameras.size())];
             c->transform().SetPosition(c->transform().position() + Vec3(unit(), unit(), 0) * 0.2f);
         }},
        {"a camera size", [&] { cameras[pick(cameras.size())]->orthographicSize *= 1 + unit() * 0.1f; }},
        {"a background",
         [&] {
             cameras[0]->backgroundColor = {0.5f + unit() * 0.5f, 0.2f, 0.3f, 1};
         }},
        {"particles", [&] { particles[pick(particles.size())]->Simulate(0.03f); }},
        {"a camera on or off",
         [&] {
             GameObject* go = cameras.back()->gameObject();
             go->SetActive(!go->activeSelf());
         }},
        {"a screen size", [&] { Graphics::SetScreenSize(Graphics::ScreenWidth() == 120 ? 121 : 120, 200); }},
    };
    RenderAndCheck("the first frame");
    int partial = 0;
    // Uses the wider of the two screen sizes. Half is 12100, so a full redraw at either width
    // (24000 or 24200) does not count as partial.
    const long long screen = 121 * 200;
    for (int frame = 0; frame < 400 && !HasFailure(); ++frame) {
        const auto& [name, change] = changes[pick(changes.size())];
        change();
        // A frame that redraws nothing, such as after moving a hidden object, counts as partial
        // too.
        if (RenderAndCheck(name).redrawn < screen / 2) ++partial;
    }
    // Most changes are small: the frames must really have been partly redrawn.
    EXPECT_GT(partial, 100);
}

TEST_F(Redraw, AnUnchangedFrameDrawsNothingAndASmallChangeLittle) {
    auto& fr = FrameRenderer::Get();
    fr.Render();
    const uint64_t number = fr.frameNumber();
    RenderTexture& t = fr.target();
    // Particles in flight but not simulated since are no change either.
    fr.Render();
    EXPECT_EQ(fr.lastRedrawArea(), 0);
    EXPECT_FALSE(fr.frameChanged());
    EXPECT_EQ(fr.frameNumber(), number);
    const uint64_t version = t.version();
    fr.Render();
    EXPECT_EQ(t.version(), version) << "an unchanged frame touched its target";

    SpriteRenderer* small = nullptr;
    // Serves only to rank sprites, so the product of extents will do in place of the true area.
    auto size = [](Renderer* r) { return r->bounds().extents.x * r->bounds().extents.y; };
    for (Renderer* r : renderers)
        if (auto* s = dynamic_cast<SpriteRenderer*>(r); s && (!small || size(s) < size(small))) small = s;
    // Moved by far less than a texel: redrawn, but the same bytes are no new frame.
    small->transform().SetPosition(small->transform().position() + Vec3(1e-6f, 0, 0));
    fr.Render();
    EXPECT_GT(fr.lastRedrawArea(), 0);
    EXPECT_FALSE(fr.frameChanged());
    EXPECT_EQ(fr.frameNumber(), number);
    small->transform().SetPosition(small->transform().position() + Vec3(0.1f, 0, 0));
    fr.Render();
    EXPECT_GT(fr.lastRedrawArea(), 0);
    EXPECT_LT(fr.lastRedrawArea(), 120 * 200 / 4);
    // The three renders since the number was read left it alone, so this move is the first to
    // advance it.
    EXPECT_EQ(fr.changedFrom(), number);
    EXPECT_EQ(fr.frameNumber(), number + 1);
    EXPECT_LE(fr.lastRedrawArea(), (long long)fr.changedRect().width() * fr.changedRect().height());
    // Nothing has changed since the last Render, so the bytes checked here are those of the small
    // move's partial redraw.
    RenderAndCheck("a small move");
}

TEST_F(Redraw, WritingIntoTheTargetOutsideAFrameRedrawsItAll) {
    auto& fr = FrameRenderer::Get();
    fr.Render();
    RenderTexture& t = fr.target();
    const std::vector<uint8_t> good(t.data(), t.data() + t.byteSize());
    // 64 bytes are the first 16 texels of row 0, the same area that MarkDirty names. The scene
    // itself stays as it was, so only the write to the target can cause a redraw.
    std::memset(t.data(), 7, 64);
    t.MarkDirty({0, 0, 16, 1});
    fr.Render();
    EXPECT_EQ(std::memcmp(good.data(), t.data(), good.size()), 0);
}

}  // namespace
