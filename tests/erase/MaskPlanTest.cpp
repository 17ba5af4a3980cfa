// Sprite masks drawn by their plan against the plain material path, byte for byte, for
// layers placed on and between brush texels, at mask scales from four mask texels a brush
// texel to one mask texel over two brush texels, at mask sizes that are not powers of two,
// scaled, mirrored, turned and partly off the screen, with both ways of reading the brush.
// The stamp is a soft disc, so almost every brush texel holds its own value and any read
// one weight step off shows.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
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
    bool tight = false;      // a tight mesh instead of a quad
    bool hardStamp = false;  // a hard disc (brush rows with runs of 255) instead of the soft one
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A 1024 x 1024 screen 10.24 units high: one brush texel is 0.01 units, so a layer of
// 2.56 units with a 256 mask has one mask texel a brush texel. The stamp is a soft disc
// of 32 brush texels.
class PlanFixture : public EraseFixture {
protected:
    void SetUp() override {
        screenWidth = screenHeight = 1024, orthographicSize = 5.12f;
        EraseFixture::SetUp();
        brush->spriteRenderer->sprite = Sprite::Create(SoftDisc(32), 100);
        ctrl->Initialize();
        Frame(1.0f / 60);
    }
    // The same stroke in both update modes from a fresh stage; the masks' bytes of each.
    // eachFrame(k) runs before the stage starts (k = 0) and before each frame (k = 1, 2 ...).
    std::array<std::vector<uint8_t>, 2> Stroke(RendererMask* mask, const std::vector<std::pair<Vec2, float>>& path,
                                               const std::function<void(int)>& eachFrame = {}) {
        std::array<std::vector<uint8_t>, 2> result;
        for (int mode = 0; mode < 2; ++mode) {
            RendererMask::updateMode = mode == 0 ? RendererMask::UpdateMode::Reference : RendererMask::UpdateMode::Fast;
            if (eachFrame) eachFrame(0);
            ctrl->StartLevel();
            ctrl->StartStage({mask});
            Press(path[0].first);
            for (size_t i = 0; i < path.size(); ++i) {
                if (eachFrame) eachFrame(int(i) + 1);
                Drag(path[i].first);
                Frame(path[i].second);
            }
            const auto& tex = *mask->MaskTextureState()->texture;
            result[size_t(mode)].assign(tex.data(), tex.data() + tex.byteSize());
            Release(path.back().first);
        }
        return result;
    }
    static std::vector<std::pair<Vec2, float>> Path(std::mt19937& rng, Vec2 start, float reach) {
        std::uniform_real_distribution<float> at(-reach, reach), step(-0.35f, 0.35f), dt(1 / 60.0f, 1 / 8.0f);
        std::vector<std::pair<Vec2, float>> path;
        Vec2 p = start + Vec2(at(rng), at(rng));
        for (int i = 0; i < 6; ++i) {
            p += Vec2(step(rng), step(rng));
            path.push_back({p, dt(rng)});
        }
        return path;
    }
    static int Erased(const std::vector<uint8_t>& bytes) {
        int n = 0;
        for (uint8_t b : bytes) n += b != 0;
        return n;
    }
};

class MaskPlanTest : public PlanFixture, public ::testing::WithParamInterface<std::tuple<Case, FilterMode>> {};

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
    sr->sprite =
        Sprite::Create(picture, {0, 0, float(texels), float(texels)}, {0.5f, 0.5f}, float(texels) / c.sizeUnits,
                       c.tight ? SpriteMeshType::Tight : SpriteMeshType::FullRect);
    auto* mask = go->AddComponent<SpriteRendererMask>();
    mask->width = c.maskW, mask->height = c.maskH;
    if (c.hardStamp)
        brush->spriteRenderer->sprite = Sprite::Create(DiscTexture(32), 100), ctrl->Initialize(), Frame(1.0f / 60);
    ctrl->BrushRenderTexture()->filterMode = sampling;

    std::mt19937 rng(99);
    const float reach = c.sizeUnits * std::max(std::fabs(c.scale.x), std::fabs(c.scale.y)) * 0.6f;
    int erased = 0;
    for (int stroke = 0; stroke < 3; ++stroke) {
        const auto result = Stroke(mask, Path(rng, c.position, reach));
        for (size_t i = 0; i < result[0].size(); ++i)
            ASSERT_EQ(int(result[0][i]), int(result[1][i]))
                << "stroke " << stroke << ", texel " << i % size_t(c.maskW) << ", " << i / size_t(c.maskW);
        erased += Erased(result[1]);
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
    {"OneToOneHardStamp", {0.0537f, -0.0213f}, 2.56f, 256, 256, kAll, kAll, {1, 1}, 0, false, true},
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
    // Turned a hair: point reads of rows that cross a brush row along the span, and of rows
    // far from the middle, are read texel by texel; bilinear ones stray by more than a
    // weight step everywhere.
    {"TurnedAHair", {0.1037f, -0.2053f}, 2.56f, 256, 256, {Tables::Some}, kNone, {1, 1}, 0.03f},
    {"Turned", {0.1f, -0.2f}, 2.56f, 256, 256, kNone, kNone, {1, 1}, 33},
    {"QuarterTurn", {0.1f, -0.2f}, 2.56f, 256, 256, kNone, kNone, {1, 1}, 90},
    {"Mirrored", {0.0123f, 0.0456f}, 2.56f, 256, 256, kNone, kNone, {-1, 1}},
};

// A plan belongs to one mesh and one view: a sprite whose geometry changed and a layer
// that moved get a new plan at their next stage; a layer that moves every frame keeps
// the triangle path. The bytes stay those of the plain path throughout.
TEST_F(PlanFixture, APlanFollowsTheMeshAndTheViewAndAMovingLayerKeepsTheTriangles) {
    auto* go = GameObject::Create("Layer");
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(SolidTexture(64, 64, Rgba(1, 0, 0, 1)), 25);  // 2.56 units
    auto* mask = go->AddComponent<SpriteRendererMask>();
    mask->width = mask->height = 256;
    ctrl->BrushRenderTexture()->filterMode = FilterMode::Bilinear;
    std::mt19937 rng(4);
    const auto same = [&](const std::array<std::vector<uint8_t>, 2>& r, const char* what) {
        EXPECT_EQ(r[0], r[1]) << what;
        EXPECT_GT(Erased(r[1]), 100) << what;
    };
    same(Stroke(mask, Path(rng, {0, 0}, 0.8f)), "first stage");
    EXPECT_EQ(mask->Plan()->stats().builds, 1);
    same(Stroke(mask, Path(rng, {0, 0}, 0.8f)), "the same layer again");
    EXPECT_EQ(mask->Plan()->stats().builds, 1);

    // The same corners, the picture's inner part on them: same positions, other uvs.
    const auto& v = sr->sprite->vertices();
    ASSERT_TRUE(
        sr->sprite->OverrideGeometry(v, {{0.1f, 0.2f}, {0.1f, 0.9f}, {0.8f, 0.2f}, {0.8f, 0.9f}}, {0, 1, 2, 2, 1, 3}));
    same(Stroke(mask, Path(rng, {0, 0}, 0.8f)), "other uvs");
    EXPECT_EQ(mask->Plan()->stats().builds, 2);

    go->transform().SetLocalPosition({0.0371f, -0.0153f, 0});
    same(Stroke(mask, Path(rng, {0, 0}, 0.8f)), "moved");
    EXPECT_EQ(mask->Plan()->stats().builds, 3);

    // The last frame's matrix comes again with the release: that update may build a plan.
    mask->transformChangedOvertime = true;
    int usable = 0;
    same(Stroke(mask, Path(rng, {0, 0}, 0.8f),
                [&](int frame) {
                    go->transform().SetLocalPosition({0.013f * float(frame), 0, 0});
                    // Whether the update before this frame had a plan.
                    usable += frame > 0 && mask->Plan()->stats().usable &&
                              RendererMask::updateMode == RendererMask::UpdateMode::Fast;
                }),
         "moving every frame");
    EXPECT_EQ(usable, 0);
}

INSTANTIATE_TEST_SUITE_P(Layers, MaskPlanTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(FilterMode::Point, FilterMode::Bilinear)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) == FilterMode::Point ? "Point" : "Bilinear");
                         });

}  // namespace
}  // namespace erasetest
