// Sprite masks drawn by their plan against the plain material path, byte for byte, for
// layers placed on and between brush texels, at mask scales from four mask texels a brush
// texel to one mask texel over two brush texels, at mask sizes that are not powers of two,
// scaled, mirrored, turned and partly off the screen, with both ways of reading the brush.
// The stamp is a soft disc, so almost every brush texel holds its own value and any read
// one weight step off shows.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "EraseFixture.h"
#include "erase/MaskPlan.h"
#include "erase/RowKernels.h"

namespace erasetest {
namespace {

std::shared_ptr<Texture2D> SoftDisc(int size) {
    auto tex = std::make_shared<Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - size * 0.5f, y + 0.5f - size * 0.5f) / (size * 0.5f);
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            tex->SetPixel(x, y, Rgba(a, a, a, a));
        }
    return tex;
}

// What the plan is expected to do, under one filter: read every span through its tables,
// some, or none (a turned or mirrored layer); check columns near a rounding step read by
// read; leave some columns of the tables to texel-by-texel reads (reads that differ from
// span to span, a bilinear read of the last brush column).
enum class Tables { All, Some, None };
struct Expect {
    Tables tables = Tables::All;
    bool checked = false, exceptions = false;
};

struct Case {
    std::string name;
    Vec2 position;
    float sizeUnits;  // the layer's picture is square, this wide
    int maskW, maskH;
    Expect point, bilinear;
    Vec2 scale{1, 1};
    float rotation = 0;
    bool tight = false;  // a tight mesh instead of a quad
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A 1024 x 1024 screen 10.24 units high: one brush texel is 0.01 units, so a layer of
// 2.56 units with a 256 mask has one mask texel a brush texel.
class MaskPlanTest : public EraseFixture, public ::testing::WithParamInterface<std::tuple<Case, FilterMode>> {
protected:
    void SetUp() override {
        screenWidth = screenHeight = 1024, orthographicSize = 5.12f;
        EraseFixture::SetUp();
    }
};

TEST_P(MaskPlanTest, PlannedMasksKeepThePlainPathsBytes) {
    const Case& c = std::get<0>(GetParam());
    const FilterMode sampling = std::get<1>(GetParam());
    auto* go = GameObject::Create("Layer");
    go->transform().SetLocalPosition({c.position.x, c.position.y, 0});
    go->transform().SetLocalEulerAngles({0, 0, c.rotation});
    go->transform().SetLocalScale({c.scale.x, c.scale.y, 1});
    auto* sr = go->AddComponent<SpriteRenderer>();
    const int texels = c.tight ? 120 : 64;
    auto picture = c.tight ? DiscTexture(texels) : SolidTexture(texels, texels, Rgba(1, 0, 0, 1));
    sr->sprite = Sprite::Create(picture, {0, 0, float(texels), float(texels)}, {0.5f, 0.5f}, float(texels) / c.sizeUnits,
                                c.tight ? SpriteMeshType::Tight : SpriteMeshType::FullRect);
    auto* mask = go->AddComponent<SpriteRendererMask>();
    mask->width = c.maskW, mask->height = c.maskH;
    brush->spriteRenderer->sprite = Sprite::Create(SoftDisc(32), 100);  // 32 brush texels
    ctrl->Initialize();
    Frame(1.0f / 60);
    ctrl->BrushRenderTexture()->filterMode = sampling;
    std::vector<Ref<RendererMask>> refs{mask};

    std::mt19937 rng(99);
    const float reach = c.sizeUnits * std::max(std::fabs(c.scale.x), std::fabs(c.scale.y)) * 0.6f;
    std::uniform_real_distribution<float> start(-reach, reach), step(-0.35f, 0.35f), dt(1 / 60.0f, 1 / 8.0f);
    int erased = 0;
    for (int stroke = 0; stroke < 3; ++stroke) {
        std::vector<std::pair<Vec2, float>> path;
        Vec2 p = c.position + Vec2(start(rng), start(rng));
        for (int i = 0; i < 6; ++i) {
            p += Vec2(step(rng), step(rng));
            path.push_back({p, dt(rng)});
        }
        std::vector<uint8_t> result[2];
        for (int mode = 0; mode < 2; ++mode) {
            RendererMask::updateMode = mode == 0 ? RendererMask::UpdateMode::Reference : RendererMask::UpdateMode::Fast;
            ctrl->StartLevel();
            ctrl->StartStage(refs);
            Press(path[0].first);
            for (const auto& [q, t] : path) {
                Drag(q);
                Frame(t);
            }
            const auto& tex = *mask->MaskTextureState()->texture;
            result[mode].assign(tex.data(), tex.data() + tex.byteSize());
            Release(path.back().first);
        }
        for (size_t i = 0; i < result[0].size(); ++i)
            ASSERT_EQ(int(result[0][i]), int(result[1][i]))
                << "stroke " << stroke << ", texel " << i % size_t(c.maskW) << ", " << i / size_t(c.maskW);
        for (uint8_t b : result[1]) erased += b != 0;
    }
    EXPECT_GT(erased, 200);  // else the comparison proves little
    // The plan drew the mask, through the paths the case is there for.
    const MaskPlan::Stats& s = mask->Plan()->stats();
    const Expect& want = sampling == FilterMode::Point ? c.point : c.bilinear;
    ASSERT_TRUE(s.usable);
    EXPECT_EQ(s.builds, 1);  // kept across stage starts: the geometry stayed the same
    if (want.tables == Tables::All) {
        EXPECT_EQ(s.tableSpans, s.spans);
    } else if (want.tables == Tables::Some) {
        EXPECT_GT(s.tableSpans, 0);
        EXPECT_LT(s.tableSpans, s.spans);
    } else {
        EXPECT_EQ(s.tableSpans, 0);
    }
    if (want.tables != Tables::None) {
        EXPECT_EQ(s.checked > 0, want.checked);
        EXPECT_EQ(s.exceptions > 0, want.exceptions);
    }
}

constexpr Expect kAll{}, kChecked{Tables::All, true}, kSomeLeft{Tables::All, true, true}, kNone{Tables::None};
const Case kCases[] = {
    {"OneToOneOnTheGrid", {0.05f, 0.03f}, 2.56f, 256, 256, kAll, kAll},
    {"OneToOneBetweenTexels", {0.0537f, -0.0213f}, 2.56f, 256, 256, kAll, kAll},
    {"HalfAMaskTexelABrushTexel", {-0.1234f, 0.0777f}, 2.56f, 128, 128, kAll, kAll},
    // Point reads exactly on brush texel edges, every column and row.
    {"OnTheSteps", {0.05f, 0.03f}, 2.56f, 128, 128, kChecked, kAll},
    {"TwoMaskTexelsABrushTexel", {0.011f, -0.3719f}, 1.28f, 256, 256, kAll, kAll},
    {"FourMaskTexelsABrushTexel", {0.3333f, 0.1f}, 0.64f, 256, 256, kAll, kAll},
    {"SizesNotPowersOfTwo", {-0.2171f, 0.4129f}, 3.0f, 300, 200, kAll, kAll},
    {"ScaledLayer", {0.0371f, 0.0049f}, 2.0f, 384, 384, kAll, kAll, {1.3f, 0.7f}},
    {"RowsUpsideDown", {0.0123f, 0.0456f}, 2.56f, 256, 256, kAll, kAll, {1, -1}},
    {"PastTheScreensEdge", {4.7f, -4.8f}, 2.56f, 256, 256, kAll, kSomeLeft},
    // Cells whose corners fall between the mask's fixed-point steps: each triangle's map is
    // its own, a little off the others'.
    {"TightMesh", {0.3f, 0.6f}, 2.4f, 200, 150, kSomeLeft, {Tables::Some}, {1, 1}, 0, true},
    {"Turned", {0.1f, -0.2f}, 2.56f, 256, 256, kNone, kNone, {1, 1}, 33},
    {"QuarterTurn", {0.1f, -0.2f}, 2.56f, 256, 256, kNone, kNone, {1, 1}, 90},
    {"Mirrored", {0.0123f, 0.0456f}, 2.56f, 256, 256, kNone, kNone, {-1, 1}},
};

INSTANTIATE_TEST_SUITE_P(Layers, MaskPlanTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(FilterMode::Point, FilterMode::Bilinear)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) == FilterMode::Point ? "Point" : "Bilinear");
                         });

}  // namespace
}  // namespace erasetest
