/*
 * Replays random eraser strokes over the same layers, first with the reference mask update and
 * then with the fast one, and demands identical mask bytes. Each case picks how the brush texture
 * is read, which stamp picture is used and at what scale, and the scale has to be settled before
 * the base set-up builds the view. The update mode is static state shared by all masks, so it is
 * set before each replay starts its level and stage. A running count of stamps drawn straight from
 * the picture then shows which drawing path the case went through.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "EraseFixture.h"
#include "erase/MaskUpdate.h"

namespace erasetest {
namespace {

// A mask over hand-made geometry: triangles whose uvs are scattered like atlas pieces.
struct ScatteredMask : RendererMask {
    // The base runs first and the mesh is replaced afterwards. The fixed seed makes both replays,
    // and every case, work on the same 40 triangles.
    void Initialize() override {
        RendererMask::Initialize();
        mesh = std::make_shared<Mesh>();
        std::vector<Vec3> v;
        std::vector<Vec2> uv;
        std::vector<int> tris;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u01(0, 1), pos(-2.5f, 2.5f);
        for (int k = 0; k < 40; ++k) {
            // Centres spread over 5 x 8 units to suit the tall view. The uv origin stays below 0.8
            // and the offsets below add at most 0.2, so no uv leaves the 0..1 range of the mask.
            const Vec2 c(pos(rng), pos(rng) * 1.6f), t(u01(rng) * 0.8f, u01(rng) * 0.8f);
            const float s = 0.2f + u01(rng) * 0.8f;
            // Triangles share no vertices, so the index of the first one is the count so far: the
            // third triangle starts at 6 and uses 6, 7 and 8.
            const int b = int(v.size());
            v.insert(v.end(), {{c.x, c.y, 0}, {c.x + s, c.y + 0.1f, 0}, {c.x + 0.2f, c.y + s, 0}});
            uv.insert(uv.end(), {t, t + Vec2(0.2f * u01(rng), 0.01f), t + Vec2(0.02f, 0.2f * u01(rng))});
            tris.insert(tris.end(), {b, b + 1, b + 2});
        }
        mesh->SetVertices(v);
        mesh->SetUVs(0, uv);
        mesh->SetTriangles(tris);
    }
};

// Stamp pictures: the fixture's hard disc; a ring with soft edges (partial values, and
// rows with two runs at full strength) in colour, in one channel and read without
// filtering; a disc too large to be copied out per draw.
enum class Stamp { Disc, SoftRing, SoftRingR8, SoftRingUnfiltered, LargeDisc };

// The distance d is measured from texel centres and is 1 at the circle that touches the picture's
// edges. Strength rises from 0 at d = 0.3 to full at 0.45, holds until 0.8 and falls to 0 at 0.95;
// d = 0.375 gives 0.5.
std::shared_ptr<Texture2D> SoftRing(int size, TextureFormat format) {
    auto tex = std::make_shared<Texture2D>(size, size, format);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - size * 0.5f, y + 0.5f - size * 0.5f) / (size * 0.5f);
            const float a = std::clamp((d - 0.3f) / 0.15f, 0.0f, 1.0f) * std::clamp((0.95f - d) / 0.15f, 0.0f, 1.0f);
            // All channels hold the same value, so the ring is the same whether the format keeps
            // four of them or one.
            tex->SetPixel(x, y, Rgba(a, a, a, a));
        }
    return tex;
}

// Stamps 0.4 world units wide on a tall screen, or at one picture texel a brush texel
// (a square screen, 0.01 units a brush texel, 32-texel pictures), where stamps can be
// drawn straight from the picture.
enum class Scale { Tall, OneToOne };

struct Case {
    FilterMode sampling;
    Stamp stamp;
    Scale scale = Scale::Tall;
};

// The table is indexed by the enum's value, so its order must follow Stamp. The test framework
// needs unique names of letters and digits, such as PointDiscOneToOne.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    static const char* const stamps[] = {"Disc", "SoftRing", "SoftRingR8", "SoftRingUnfiltered", "LargeDisc"};
    return std::string(info.param.sampling == FilterMode::Point ? "Point" : "Bilinear") +
           stamps[int(info.param.stamp)] + (info.param.scale == Scale::OneToOne ? "OneToOne" : "");
}

class FastPathTest : public EraseFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        // Set before the base call, which copies these values into the screen and the camera;
        // later changes would have no effect on them.
        if (GetParam().scale == Scale::OneToOne) screenWidth = screenHeight = 1024, orthographicSize = 5.12f;
        EraseFixture::SetUp();
    }
};

TEST_P(FastPathTest, SameBytesAsThePlainMaterialPathOnRandomStrokes) {
    std::vector<RendererMask*> masks = {Layer({0.3f, -0.5f, 0}, 4, 5, 512), Layer({-1, 2, 0}, 3, 2, 128, 33),
                                        Layer({2.2f, 4.2f, 0}, 2, 2, 300, -70)};
    {
        auto* go = GameObject::Create("Tight");
        auto* sr = go->AddComponent<SpriteRenderer>();
        // 120 texels at 40 a unit make 3 units, which the uneven scale stretches to 3.9 x 2.1. The
        // off-centre pivot shifts the mesh away from the object's origin.
        sr->sprite = Sprite::Create(DiscTexture(120), {0, 0, 120, 120}, {0.3f, 0.6f}, 40, SpriteMeshType::Tight);
        go->transform().SetLocalScale({1.3f, 0.7f, 1});
        auto* m = go->AddComponent<SpriteRendererMask>();
        m->width = 200;
        m->height = 150;
        masks.push_back(m);
    }
    masks.push_back(GameObject::Create("Scattered")->AddComponent<ScatteredMask>());
    const bool oneToOne = GetParam().scale == Scale::OneToOne;
    std::shared_ptr<Texture2D> picture;
    // On the tall screen the picture's width does not change the stamp's size: 40 texels at 100 a
    // unit and 160 at 400 are both 0.4 units. At 1:1 a 32-texel picture covers 0.32 units, which
    // is 32 brush texels.
    switch (GetParam().stamp) {
        case Stamp::Disc: picture = DiscTexture(oneToOne ? 32 : 40); break;
        case Stamp::SoftRing: picture = SoftRing(oneToOne ? 32 : 48, TextureFormat::RGBA8); break;
        case Stamp::SoftRingR8: picture = SoftRing(oneToOne ? 32 : 36, TextureFormat::R8); break;
        case Stamp::SoftRingUnfiltered:
            picture = SoftRing(oneToOne ? 32 : 40, TextureFormat::RGBA8);
            picture->filterMode = FilterMode::Point;
            break;
        case Stamp::LargeDisc: picture = DiscTexture(160); break;
    }
    // The stamp picture is the eraser's sprite (each level start hands that to the brush).
    brush->spriteRenderer->sprite = Sprite::Create(picture, oneToOne ? 100 : float(picture->width()) / 0.4f);
    ctrl->Initialize();
    Frame(1.0f / 60);
    ctrl->BrushRenderTexture()->filterMode = GetParam().sampling;
    // The count is never reset here, so only its growth from this point says anything about the
    // case.
    const uint64_t drawnStraight = OneToOneStampCount();
    std::vector<Ref<RendererMask>> refs(masks.begin(), masks.end());

    std::mt19937 rng(12345);
    // Positions reach past the view's top and bottom at 5 units, and frame times lie on both sides
    // of 1/15 s, so strokes run with and without lag.
    std::uniform_real_distribution<float> x(-3.2f, 3.2f), y(-5.5f, 5.5f), step(-0.6f, 0.6f), dt(1 / 120.0f, 1 / 8.0f);
    std::uniform_int_distribution<int> len(3, 25);
    int strokesThatErased = 0;
    for (int stroke = 0; stroke < 8; ++stroke) {
        std::vector<std::pair<Vec2, float>> path;
        Vec2 p(x(rng), y(rng));
        const int n = len(rng);
        for (int i = 0; i < n; ++i) {
            // Every seventh step is four times as long, up to 2.4 units an axis, to cover fast
            // jumps as well as short moves.
            p += Vec2(step(rng), step(rng)) * (i % 7 == 6 ? 4.0f : 1.0f);
            p = glm::clamp(p, Vec2(-3.2f, -5.5f), Vec2(3.2f, 5.5f));  // now and then past the screen's edge
            path.push_back({p, dt(rng)});
        }
        // The path is complete before either replay, so both modes get the same points and frame
        // times.
        std::vector<std::vector<uint8_t>> result[2];
        for (int mode = 0; mode < 2; ++mode) {
            RendererMask::updateMode = mode == 0 ? RendererMask::UpdateMode::Reference : RendererMask::UpdateMode::Fast;
            ctrl->StartLevel();
            ctrl->StartStage(refs);
            Press(path[0].first);
            for (const auto& [q, t] : path) {
                Drag(q);
                Frame(t);
            }
            // Copied before the release and before the next replay restarts the stage, so the
            // bytes compared are those after the last frame.
            for (RendererMask* m : masks) {
                const auto& tex = *m->MaskTextureState()->texture;
                result[mode].emplace_back(tex.data(), tex.data() + tex.byteSize());
            }
            Release(path.back().first);
        }
        for (size_t k = 0; k < masks.size(); ++k) {
            ASSERT_EQ(result[0][k], result[1][k]) << "stroke " << stroke << ", mask " << k;
        }
        // A random stroke can miss every layer and leave all masks zero, where equality is
        // trivial. Counting one result is enough, as both are equal by now.
        int erased = 0;
        for (const auto& bytes : result[1])
            for (uint8_t b : bytes) erased += b != 0;
        strokesThatErased += erased > 0;
    }
    EXPECT_GE(strokesThatErased, 6);  // else the comparison proves little
    // Bilinear stamps at 1:1 take the straight path, all others the rasterizer.
    if (oneToOne && picture->filterMode != FilterMode::Point)
        EXPECT_GT(OneToOneStampCount() - drawnStraight, 100u);
    else
        EXPECT_EQ(OneToOneStampCount(), drawnStraight);
}

// The first value sets how masks read the brush texture; an unfiltered stamp is about reading the
// picture itself. That is why the last case expects no straight stamps although it runs at 1:1.
INSTANTIATE_TEST_SUITE_P(
    Sampling, FastPathTest,
    ::testing::Values(Case{FilterMode::Point, Stamp::Disc}, Case{FilterMode::Bilinear, Stamp::Disc},
                      Case{FilterMode::Point, Stamp::SoftRing}, Case{FilterMode::Bilinear, Stamp::SoftRing},
                      Case{FilterMode::Bilinear, Stamp::SoftRingR8}, Case{FilterMode::Point, Stamp::SoftRingUnfiltered},
                      Case{FilterMode::Bilinear, Stamp::SoftRingUnfiltered},
                      Case{FilterMode::Bilinear, Stamp::LargeDisc},
                      Case{FilterMode::Point, Stamp::Disc, Scale::OneToOne},
                      Case{FilterMode::Bilinear, Stamp::Disc, Scale::OneToOne},
                      Case{FilterMode::Point, Stamp::SoftRing, Scale::OneToOne},
                      Case{FilterMode::Bilinear, Stamp::SoftRingR8, Scale::OneToOne},
                      Case{FilterMode::Bilinear, Stamp::SoftRingUnfiltered, Scale::OneToOne}),
    CaseName);

}  // namespace
}  // namespace erasetest
