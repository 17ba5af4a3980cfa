#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "GfxFixture.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Shader.h"
#include "support/TempDir.h"

namespace {

using eng::Rgba;
using eng::Vec2;
using eng::Vec3;

// The erasing chain: stamps through "brush" into a screen-wide R8 target, then the
// picture's geometry through "uv-space-mask" into its own mask, in texture space.
TEST_F(GfxTest, BrushThenUvSpaceMaskMarksTheStampedPartOfThePicture) {
    eng::Camera* cam = MakeCamera();
    const eng::Mat4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();

    // A round stamp: alpha 1 inside a circle, 0 outside.
    auto stampTex = std::make_shared<eng::Texture2D>(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float d = glm::length(Vec2(x + 0.5f, y + 0.5f) - Vec2(8));
            stampTex->SetPixel(x, y, {1, 1, 1, d < 7 ? 1.0f : 0.0f});
        }
    eng::Mesh stamps;  // one quad of 1 x 1 world units at (1, 1)
    stamps.SetVertices({{0.5f, 0.5f, 0}, {0.5f, 1.5f, 0}, {1.5f, 0.5f, 0}, {1.5f, 1.5f, 0}});
    stamps.SetUVs(0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    stamps.SetTriangles(std::vector<int>{0, 1, 2, 2, 1, 3});

    auto brushRT = std::make_shared<eng::RenderTexture>(256, 256, 0, eng::TextureFormat::R8);
    eng::Material brush(eng::Shader::Find("brush"));
    brush.SetTexture(eng::ShaderIds::MainTex(), stampTex);
    brush.SetMatrix(eng::ShaderIds::VPMatrix(), vp);
    eng::RenderTexture outer(4, 4);
    eng::RenderTexture::SetActive(&outer);
    {
        eng::ActiveTargetScope s(brushRT.get());
        eng::Graphics::Clear(eng::Clear());
        ASSERT_TRUE(brush.SetPass(0));
        eng::Graphics::DrawMeshNow(stamps, eng::Mat4(1));
    }
    EXPECT_EQ(eng::RenderTexture::GetActive(), &outer);  // restored
    // World (1, 1) is clip (0.4, 0.2): brush texel ((0.4+1)/2, (0.2+1)/2) * 256.
    EXPECT_EQ(brushRT->GetPixel(179, 153).r, 1);
    EXPECT_EQ(brushRT->GetPixel(128, 128).r, 0);
    const eng::IntRect touched = brushRT->DirtySince(brushRT->version() - 1);
    // Only the stamp's area (a world unit is 51.2 x 25.6 texels here), not the whole target.
    EXPECT_LE(touched.width(), 53);
    EXPECT_LE(touched.height(), 27);

    // The picture: a 4 x 4 unit quad at (0, 0), uv over the whole texture; its mask 64 x 64.
    eng::Mesh picture;
    picture.SetVertices({{-2, -2, 0}, {-2, 2, 0}, {2, -2, 0}, {2, 2, 0}});
    picture.SetUVs(0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    picture.SetTriangles(std::vector<int>{0, 1, 2, 2, 1, 3});
    auto mask = std::make_shared<eng::RenderTexture>(64, 64, 0, eng::TextureFormat::R8);
    eng::Material uvMat(eng::Shader::Find("uv-space-mask"));
    uvMat.SetTexture(eng::ShaderIds::MainTex(), brushRT);
    uvMat.SetMatrix(eng::ShaderIds::MVPMatrix(), vp);  // object at the origin
    {
        eng::ActiveTargetScope s(mask.get());
        eng::Graphics::Clear(eng::Clear());
        ASSERT_TRUE(uvMat.SetPass(0));
        eng::Graphics::DrawMeshNow(picture, eng::Mat4(1));
    }
    // World (1, 1) is uv (0.75, 0.75) of the picture: mask texel (48, 48).
    EXPECT_EQ(mask->GetPixel(48, 48).r, 1);
    EXPECT_EQ(mask->GetPixel(16, 16).r, 0);
    EXPECT_EQ(mask->GetPixel(48, 60).r, 0);  // world (1, 1.75): outside the round stamp

    // A second pass with an empty brush keeps what was erased (blend max).
    {
        eng::ActiveTargetScope s(brushRT.get());
        eng::Graphics::Clear(eng::Clear());
    }
    {
        eng::ActiveTargetScope s(mask.get());
        uvMat.SetPass(0);
        eng::Graphics::DrawMeshNow(picture, eng::Mat4(1));
    }
    EXPECT_EQ(mask->GetPixel(48, 48).r, 1);
    eng::RenderTexture::SetActive(nullptr);
}

TEST_F(GfxTest, PropertyIdsMaterialsAndMeshChecks) {
    EXPECT_EQ(eng::Shader::PropertyToID("_MainTex"), eng::ShaderIds::MainTex());
    EXPECT_NE(eng::Shader::PropertyToID("_MaskTex"), eng::Shader::PropertyToID("_MainTex"));
    EXPECT_EQ(eng::Shader::PropertyName(eng::ShaderIds::MaskTex()), "_MaskTex");
    for (const char* name : {"sprite", "erasable sprite", "brush", "uv-space-mask", "unlit color"})
        EXPECT_NE(eng::Shader::Find(name), nullptr) << name;

    eng::Material m(eng::Shader::Find("sprite"));
    EXPECT_FALSE(m.SetPass(1));
    EXPECT_TRUE(m.SetPass(0));
    EXPECT_EQ(eng::Graphics::CurrentMaterial(), &m);
    {
        eng::Material gone(eng::Shader::Find("sprite"));
        gone.SetPass(0);
    }
    EXPECT_EQ(eng::Graphics::CurrentMaterial(), nullptr);  // never a dangling material

    eng::LogCapture cap;
    eng::Mesh mesh;
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 3, 2}});
    EXPECT_FALSE(mesh.SetTriangles(std::vector<int>{0, 1, 3}));
    EXPECT_FALSE(mesh.SetTriangles(std::vector<int>{0, 1}));
    EXPECT_TRUE(mesh.triangles().empty());
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 2);
    ASSERT_TRUE(mesh.SetTriangles(std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mesh.bounds().min(), Vec3(0, 0, 0));
    EXPECT_EQ(mesh.bounds().max(), Vec3(1, 3, 2));
}

class GfxAssetsTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // A folder of its own: ctest runs the cases of this fixture side by side.
        dir_ = tmp_.path;
        std::filesystem::create_directories(dir_ / "art");
        eng::Assets::SetContentDir(dir_.string());
    }
    void TearDown() override {
        eng::Assets::SetContentDir("content");
        GfxTest::TearDown();
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    TempDir tmp_;
    std::filesystem::path dir_;
};

// A tight sprite draws exactly the visible texels that the full quad draws.
TEST_F(GfxAssetsTest, SpritesFromContentAndTightGeometry) {
    // An L-shaped opaque area in a mostly transparent 64 x 64 picture.
    eng::Texture2D art(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            art.SetPixel(x, y, (x < 10 && y < 50) || (y < 10 && x < 40) ? Rgba(1, 0.5f, 0, 1) : Rgba(0, 0, 0, 0));
    ASSERT_TRUE(eng::SavePNG(art, (dir_ / "art/ell.png").string()));
    Write("art/ell.sprite.json",
          R"({"texture": "art/ell.png", "pivot": [0.5, 0.5], "pixelsPerUnit": 16, "meshType": "tight"})");
    Write("art/bad.sprite.json", R"({"texture": "art/ell.png", "pixelsPerUnit": -1})");

    auto full = eng::Assets::Load<eng::Sprite>("art/ell.png");
    auto tight = eng::Assets::Load<eng::Sprite>("art/ell.sprite.json");
    ASSERT_TRUE(full && tight);
    EXPECT_EQ(full->texture(), tight->texture());  // one shared texture asset
    EXPECT_EQ(full->vertices().size(), 4u);
    EXPECT_GT(tight->vertices().size(), 4u);
    std::string err;
    EXPECT_FALSE(eng::Assets::Load<eng::Sprite>("art/bad.sprite.json", &err));
    EXPECT_NE(err.find("pixelsPerUnit"), std::string::npos);

    MakeCamera({0, 0, 0, 1});
    auto* go = eng::GameObject::Create("Ell");
    auto* sr = go->AddComponent<eng::SpriteRenderer>();
    auto frame = [&](std::shared_ptr<eng::Sprite> s, float ppu) {
        sr->sprite = eng::Sprite::Create(s->texture(), s->rect(), s->pivot(), ppu,
                                         s == tight ? eng::SpriteMeshType::Tight : eng::SpriteMeshType::FullRect);
        eng::FrameRenderer::Get().Render();
        return eng::FrameRenderer::Get().target().GetPixels32();
    };
    const auto a = frame(full, 16), b = frame(tight, 16);
    ASSERT_EQ(a.size(), b.size());
    int differ = 0, lit = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        lit += a[i].r > 0;
        differ += std::abs(a[i].r - b[i].r) > 1 || std::abs(a[i].g - b[i].g) > 1;
    }
    EXPECT_GT(lit, 1000);
    EXPECT_EQ(differ, 0);
    // Less area drawn than the full rectangle.
    float area = 0;
    const auto& v = tight->vertices();
    for (size_t i = 0; i + 3 < v.size(); i += 4) area += (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y);
    EXPECT_LT(area, 0.6f * 16);
}

TEST_F(GfxAssetsTest, MaterialFilesNameBuiltinShaders) {
    eng::Texture2D one(2, 2);
    ASSERT_TRUE(eng::SavePNG(one, (dir_ / "art/stamp.png").string()));
    Write("brush.mat.json",
          R"({"shader": "brush", "floats": {"_UseRed": 1}, "textures": {"_MainTex": "art/stamp.png"}})");
    Write("nope.mat.json", R"({"shader": "glow"})");
    auto m = eng::Assets::Load<eng::Material>("brush.mat.json");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shader(), eng::Shader::Find("brush"));
    EXPECT_EQ(m->GetFloat(eng::ShaderIds::UseRed()), 1);
    EXPECT_EQ(m->mainTexture(),
              std::static_pointer_cast<eng::Texture>(eng::Assets::Load<eng::Texture2D>("art/stamp.png")));
    eng::LogCapture cap;
    EXPECT_FALSE(eng::Assets::Load<eng::Material>("nope.mat.json"));
    EXPECT_TRUE(cap.Contains("no shader named \"glow\""));
}

}  // namespace

namespace {
// The cells a tight sprite covers, worked out the plain way: every visible texel (alpha
// above 5 of 255) marks the cells of its 3 x 3 neighbourhood within the rect.
std::vector<uint8_t> ReferenceCells(const eng::Texture2D& t, int x0, int y0, int w, int h, int cell, int cw, int ch) {
    std::vector<uint8_t> used(size_t(cw) * size_t(ch), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (t.data()[(size_t(y0 + y) * size_t(t.width()) + size_t(x0 + x)) * 4 + 3] > 5)
                for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                    for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx)
                        used[size_t(ny / cell) * size_t(cw) + size_t(nx / cell)] = 1;
    return used;
}
}  // namespace

// Tight meshes of random sparse pictures, in rects at odd offsets and of odd sizes, cover
// exactly the cells the plain neighbourhood rule marks (each run of cells one quad).
TEST(TightSprite, CoversTheCellsOfEveryVisibleTexelsNeighbourhood) {
    uint32_t seed = 4242;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int round = 0; round < 60; ++round) {
        const int tw = 20 + int(next() % 300), th = 20 + int(next() % 200);
        auto tex = std::make_shared<eng::Texture2D>(tw, th);
        const int density = 1 + int(next() % 400);  // one visible texel in about this many
        for (size_t i = 3; i < tex->byteSize(); i += 4) {
            const uint32_t r = next();
            tex->data()[i] = r % uint32_t(density) == 0 ? uint8_t(6 + r % 250) : uint8_t(r % 6);  // 5 and below: clear
        }
        const int x0 = int(next() % 15), y0 = int(next() % 15);
        const int w = tw - x0 - int(next() % 5), h = th - y0 - int(next() % 5);
        auto s = eng::Sprite::Create(tex, eng::Rect{float(x0), float(y0), float(w), float(h)}, {0, 0}, 1,
                                     eng::SpriteMeshType::Tight);
        const int cell = std::max(4, std::max(w, h) / 32), cw = (w + cell - 1) / cell, ch = (h + cell - 1) / cell;
        const auto want = ReferenceCells(*tex, x0, y0, w, h, cell, cw, ch);
        std::vector<uint8_t> got(want.size(), 0);
        const auto& v = s->vertices();  // pivot 0, one texel a unit: positions are rect texels
        const bool none = std::count(want.begin(), want.end(), 1) == 0;
        if (none) {
            EXPECT_EQ(v.size(), 4u) << "round " << round;  // the whole quad instead
            continue;
        }
        for (size_t q = 0; q + 3 < v.size(); q += 4)
            for (int cy = int(v[q].y) / cell; cy * cell < int(v[q + 1].y); ++cy)
                for (int cx = int(v[q].x) / cell; cx * cell < int(v[q + 2].x); ++cx)
                    ++got[size_t(cy) * size_t(cw) + size_t(cx)];
        EXPECT_EQ(got, want) << "round " << round << ", " << w << " x " << h << " at " << x0 << ", " << y0;
    }
}

namespace {

// Sparse art: a tight mesh with many runs, and rows the picture decode must flip.
void WriteSparseArt(const std::filesystem::path& dir) {
    eng::Texture2D art(97, 61);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x)
            art.SetPixel(x, y,
                         (x * 7 + y * 13) % 23 < 3 || (x > 40 && x < 60 && y > 10) ? Rgba(x / 97.0f, y / 61.0f, 0.5f, 1)
                                                                                   : Rgba(0, 0, 0, 0));
    ASSERT_TRUE(eng::SavePNG(art, (dir / "art/sparse.png").string()));
    std::ofstream(dir / "art/sparse.sprite.json")
        << R"({"texture": "art/sparse.png", "pivot": [0.3, 0.6], "pixelsPerUnit": 20, "meshType": "tight", "filter": "point"})";
}

void ExpectSameSprite(const eng::Sprite& a, const eng::Sprite& b) {
    EXPECT_EQ(a.vertices(), b.vertices());
    EXPECT_EQ(a.uv(), b.uv());
    EXPECT_EQ(a.triangles(), b.triangles());
    EXPECT_EQ(a.name, b.name);
    ASSERT_TRUE(a.texture() && b.texture());
    EXPECT_EQ(a.texture()->filterMode, b.texture()->filterMode);
    ASSERT_EQ(a.texture()->byteSize(), b.texture()->byteSize());
    EXPECT_EQ(0, std::memcmp(a.texture()->data(), b.texture()->data(), a.texture()->byteSize()));
}

// The worker's hand-over, waited for without a clock: bounded, and normally a few ms.
bool DeliverSoon() {
    for (int i = 0; i < 2000000; ++i) {
        if (eng::Assets::DeliverBackgroundReads() > 0) return true;
        std::this_thread::yield();
    }
    return false;
}

}  // namespace

// A sprite read ahead on the worker is the very sprite a plain load makes, and once handed
// over it is the cached one; asked for before it arrives, the load takes the read over.
TEST_F(GfxAssetsTest, SpritesReadAheadEqualThoseLoadedInPlace) {
    WriteSparseArt(dir_);
    const std::string path = "art/sparse.sprite.json";
    auto plain = eng::Assets::Load<eng::Sprite>(path);
    ASSERT_TRUE(plain);
    // Drop it and its texture, so the read ahead decodes the picture itself.
    const auto plainCopy =
        eng::Sprite::Create(std::static_pointer_cast<eng::Texture2D>(plain->texture())->Clone(), plain->rect(),
                            plain->pivot(), plain->pixelsPerUnit(), eng::SpriteMeshType::Tight);
    plainCopy->name = plain->name;
    plainCopy->texture()->filterMode = plain->texture()->filterMode;
    plain.reset();
    ASSERT_FALSE(eng::Assets::Cached(typeid(eng::Sprite), path));

    for (const bool waitForWorker : {true, false}) {
        auto held = eng::Assets::LoadInBackground(typeid(eng::Sprite), path);
        ASSERT_TRUE(held);
        if (waitForWorker) {
            ASSERT_TRUE(DeliverSoon());
        }
        auto got = eng::Assets::Load<eng::Sprite>(path);
        ASSERT_TRUE(got);
        ExpectSameSprite(*got, *plainCopy);
        // One texture asset: the sprite's is the cached picture.
        EXPECT_EQ(std::static_pointer_cast<eng::Texture>(eng::Assets::Load<eng::Texture2D>("art/sparse.png")),
                  got->texture());
        EXPECT_EQ(eng::Assets::Cached(typeid(eng::Sprite), path), std::static_pointer_cast<void>(got));
        held.reset();
        got.reset();
        eng::Assets::DeliverBackgroundReads();
        ASSERT_FALSE(eng::Assets::Cached(typeid(eng::Sprite), path)) << "held by nobody, it went";
    }
}

// A level instantiated before its art has arrived shows the same frame as one whose art was
// loaded in place.
TEST_F(GfxAssetsTest, ATemplateMadeBeforeItsArtArrivesDrawsTheSame) {
    WriteSparseArt(dir_);
    MakeCamera({0.1f, 0.2f, 0.3f, 1});
    auto tpl = eng::Template::Parse(
        R"({"name": "Level", "components": [{"type": "SpriteRenderer", "sprite": "art/sparse.sprite.json"}]})",
        "level.json");
    ASSERT_TRUE(tpl);
    auto frame = [&](bool ahead) {
        std::vector<std::shared_ptr<void>> held;
        if (ahead) held = tpl->LoadAssets();
        eng::GameObject* go = tpl->Instantiate();
        EXPECT_TRUE(go);
        eng::FrameRenderer::Get().RedrawAll();
        eng::FrameRenderer::Get().Render();
        auto px = eng::FrameRenderer::Get().target().GetPixels32();
        eng::Destroy(go);
        eng::Engine::Get().Step(0);  // the object goes at the end of the frame
        return px;
    };
    const auto inPlace = frame(false);
    eng::Assets::ClearCache();
    const auto ahead = frame(true);
    EXPECT_EQ(ahead, inPlace);
    EXPECT_NE(std::count(inPlace.begin(), inPlace.end(), inPlace.front()), std::ptrdiff_t(inPlace.size()));
}

namespace {
struct Slow {
    int value = 0;
};
}  // namespace

// Dropping what was read ahead while the worker is busy with it is safe: the worker finishes
// its own copy, and nothing is handed over or cached.
TEST_F(GfxAssetsTest, ReadsDroppedWhileTheWorkerIsOnThemAreThrownAway) {
    Write("slow.txt", "x");
    std::promise<void> started, gate;
    std::shared_future<void> open = gate.get_future().share();
    std::atomic<bool> worked{false}, finished{false};
    eng::Assets::RegisterLoader<Slow>([](const std::string&, std::string&) { return std::make_shared<Slow>(); });
    eng::Assets::RegisterBackgroundLoader(typeid(Slow), [&](const std::string&, std::string&) {
        return eng::Assets::BackgroundRead{[&, open] {
                                               started.set_value();
                                               open.wait();
                                               worked = true;
                                           },
                                           [&](std::string&) -> std::shared_ptr<void> {
                                               finished = true;
                                               return std::make_shared<Slow>();
                                           }};
    });
    auto held = eng::Assets::LoadInBackground(typeid(Slow), "slow.txt");
    ASSERT_TRUE(held);
    started.get_future().wait();
    held.reset();  // while the worker is inside work()
    gate.set_value();
    for (int i = 0; i < 2000000 && !worked; ++i) std::this_thread::yield();
    ASSERT_TRUE(worked);
    for (int i = 0; i < 1000; ++i) eng::Assets::DeliverBackgroundReads();
    EXPECT_FALSE(finished);
    EXPECT_FALSE(eng::Assets::Cached(typeid(Slow), "slow.txt"));
    // The path can be read again, in place, as if never asked for.
    EXPECT_TRUE(eng::Assets::Load<Slow>("slow.txt"));
}
