/*
 * Checks images at three levels: the polygon Shape computes for a fill, the pixels a canvas draws
 * into an offscreen target, and the sprite a hidden image loads from disk. The drawing tests
 * change an image, call Render and then probe single pixels, with y growing upwards. The loading
 * test uses real files in a temporary folder and shared engine state, so it sets up content, cache
 * and UI itself and puts the content folder back at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "UiTestUtil.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Ui.h"
#include "support/TempDir.h"

using namespace eng;

namespace {

// Shoelace formula: the cross products of neighbouring points add up to twice the area, and the
// modulo closes the outline. The absolute value makes the winding direction irrelevant, and
// concave outlines such as a 7/8 radial fill work too.
float PolygonArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::abs(a) * 0.5f;
}

// Canvas and target are both 100 by 100, so the probed pixel coordinates can be read as canvas
// units.
class ImageDraw : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        canvas = uitest::MakeCanvas({100, 100}, 0);
        target.Create();
    }
    void TearDown() override { Engine::Get().Reset(); }
    Image* FullImage(GameObject* parent) {
        // Anchors at opposite corners with zero extra size make the image cover its whole parent.
        auto* rt = uitest::MakeRect(parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        return rt->gameObject()->AddComponent<Image>();
    }
    void Render() {
        // Cleared before each draw so that pixels lit by an earlier Render in the same test do not
        // count.
        std::fill(target.data(), target.data() + target.byteSize(), uint8_t(0));
        canvas->GetComponent<Canvas>()->Render(target);
    }
    bool Lit(int x, int y) { return target.GetPixel(x, y).a > 0.5f; }
    GameObject* canvas = nullptr;
    RenderTexture target{100, 100};
};

}  // namespace

TEST(ImageShape, FillAmountsCoverTheirShareOfTheRect) {
    Engine::Get().Reset();
    auto* img = GameObject::Create("I")->AddComponent<Image>();
    img->type = Image::Type::Filled;
    // The rect is deliberately not square. A radial eighth must cover an eighth of its area, so
    // the sweep is measured as if the rect were a square: from an edge's middle it reaches the
    // corner, giving 100 * 50 / 2 = 2500 of 20000. A true 45 degree cut from the bottom would give
    // only 1250.
    const Rect r{-100, -50, 200, 100};
    std::vector<Vec2> pts, unit;
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount, share;
    };
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.3f, 0.3f},    {Image::FillMethod::Horizontal, 1, 0.75f, 0.75f},
        {Image::FillMethod::Vertical, 0, 0.5f, 0.5f},      {Image::FillMethod::Radial360, 0, 0.25f, 0.25f},
        {Image::FillMethod::Radial360, 2, 0.125f, 0.125f}, {Image::FillMethod::Radial360, 1, 0.5f, 0.5f},
        {Image::FillMethod::Radial360, 3, 0.875f, 0.875f}, {Image::FillMethod::Radial360, 0, 1, 1},
        {Image::FillMethod::Radial360, 0, 0, 0},           {Image::FillMethod::Horizontal, 0, 1.5f, 1},  // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.method) << " origin " << c.origin << " amount " << c.amount);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->SetFillAmount(c.amount);
        img->Shape(r, pts, unit);
        // Fewer than three points enclose nothing, which is a valid result for an amount of 0.
        const float area = pts.size() >= 3 ? PolygonArea(pts) : 0;
        EXPECT_NEAR(area / (r.width * r.height), c.share, 1e-4f);
        for (Vec2 p : pts) {
            EXPECT_GE(p.x, r.xMin() - 1e-3f);
            EXPECT_LE(p.x, r.xMax() + 1e-3f);
        }
    }
    img->fillMethod = Image::FillMethod::Horizontal;
    img->fillOrigin = 1;
    img->SetFillAmount(0.25f);
    img->Shape(r, pts, unit);
    // A quarter of 200 is 50, so the filled part runs from x = 50 to 100. Reading pts[0] relies on
    // Shape starting at the cut and not at the right edge.
    EXPECT_NEAR(pts[0].x, 50, 1e-3f);  // from the right edge
}

TEST_F(ImageDraw, RadialFillFromTheTopClockwiseAndCounterclockwise) {
    Image* img = FullImage(canvas);
    img->type = Image::Type::Filled;
    img->fillMethod = Image::FillMethod::Radial360;
    img->fillOrigin = 2;
    img->SetFillAmount(0.25f);
    Render();
    EXPECT_TRUE(Lit(75, 75));  // top right quadrant
    EXPECT_FALSE(Lit(25, 75));
    EXPECT_FALSE(Lit(75, 25));
    EXPECT_FALSE(Lit(25, 25));
    img->fillClockwise = false;
    Render();
    EXPECT_TRUE(Lit(25, 75));
    EXPECT_FALSE(Lit(75, 75));
    // Counterclockwise from the top, the first 0.5 covers the left half. The other 0.1 is 36
    // degrees on from the bottom, enough for (60, 10) at about 14 degrees but not for (90, 60).
    img->SetFillAmount(0.6f);
    Render();
    EXPECT_TRUE(Lit(25, 25));  // left half and then some of the lower right
    EXPECT_TRUE(Lit(60, 10));
    EXPECT_FALSE(Lit(90, 60));
}

TEST_F(ImageDraw, GroupsMultiplyAlphaAndSpritesSample) {
    auto* outer = uitest::MakeRect(canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    outer->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    auto* inner = uitest::MakeRect(outer->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    inner->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Image* img = FullImage(inner->gameObject());
    img->SetColor({1, 1, 1, 1});
    Render();
    // The nested groups multiply: 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(target.GetPixel(50, 50).a, 0.25f, 0.01f);

    // A 2 x 1 sprite: red on the left, blue on the right; SetNativeSize takes its texels.
    auto tex = std::make_shared<Texture2D>(2, 1);
    // Point filtering keeps the two texels from blending, so each half of the image has a pure
    // colour.
    tex->filterMode = FilterMode::Point;
    tex->SetPixel(0, 0, {1, 0, 0, 1});
    tex->SetPixel(1, 0, {0, 0, 1, 1});
    img->SetSprite(Sprite::Create(tex, Rect{0, 0, 2, 1}));
    outer->gameObject()->GetComponent<CanvasGroup>()->SetAlpha(1);
    inner->gameObject()->GetComponent<CanvasGroup>()->SetAlpha(1);
    img->SetColor({1, 1, 1, 0.5f});
    Render();
    EXPECT_NEAR(target.GetPixel(10, 50).r, 0.5f, 0.02f);  // straight alpha over transparent black
    EXPECT_NEAR(target.GetPixel(90, 50).b, 0.5f, 0.02f);
    EXPECT_NEAR(target.GetPixel(90, 50).r, 0.0f, 0.02f);
    img->SetNativeSize();
    // The size delta equals the real size only when both anchors coincide, so the anchors have to
    // collapse as well.
    EXPECT_EQ(img->rectTransform()->sizeDelta, Vec2(2, 1));
    EXPECT_EQ(img->rectTransform()->anchorMax, img->rectTransform()->anchorMin);
    // Preserved aspect: a 2:1 sprite in a square leaves the top and bottom quarters empty.
    img->rectTransform()->anchorMin = {0, 0};
    // Undoes the collapsed anchors so that the image fills the canvas again.
    img->rectTransform()->anchorMax = {1, 1};
    img->rectTransform()->sizeDelta = {0, 0};
    // Fitting 2:1 into 100 by 100 gives 100 by 50, which covers rows 25 to 75. Rows 10 and 90
    // therefore stay empty.
    img->preserveAspect = true;
    img->SetColor({1, 1, 1, 1});
    Render();
    EXPECT_FALSE(Lit(50, 10));
    EXPECT_TRUE(Lit(50, 50));
    EXPECT_FALSE(Lit(50, 90));
}

std::shared_ptr<Texture2D> Checker(int w, int h) {
    auto t = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->SetPixel(x, y, (x + y) % 2 ? Rgba(1, 0.5f, 0, 1) : Rgba(0, 0, 1, 1));
    return t;
}

// Images built switched off get their sprites read ahead on the worker: asked for, shown or
// set by code before the read arrives, each sees what a template made in place would give.
TEST(HiddenImage, GetsItsSpriteWhenAskedShownOrNotAtAllWhenCodeSetOne) {
    Engine::Get().Reset();
    gfx::Init();
    ui::Init();
    TempDir tmp;
    std::filesystem::create_directories(std::filesystem::path(tmp.path) / "art");
    // At 12 by 9 the file's picture can be told by its width from the 3 by 3 sprite set in code.
    ASSERT_TRUE(SavePNG(*Checker(12, 9), tmp.path + "/art/pic.png"));
    Assets::SetContentDir(tmp.path);
    auto tpl = Template::Parse(R"({"name": "Root", "children": [
        {"name": "Panel", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": "art/pic.png"}]}]})",
                               "hidden.json");
    ASSERT_TRUE(tpl);
    struct Case {
        const char* name;
        std::function<void(Image&)> before;  // what happens before the sprite is looked at
        bool fromFile;                       // the file's sprite, else the one code set
    };
    auto other = Sprite::Create(Checker(3, 3), 100);
    // The first case does nothing before sprite() is called, so the getter itself has to provide
    // the file's sprite. The second goes through activation and one frame.
    const Case cases[] = {
        {"asked for", [](Image&) {}, true},
        {"shown",
         [](Image& i) {
             i.gameObject()->SetActive(true);
             Engine::Get().Step(1.0f / 60.0f);
         },
         true},
        {"set by code",
         [&](Image& i) {
             i.SetSprite(other);
             i.gameObject()->SetActive(true);
             Engine::Get().Step(1.0f / 60.0f);
             // Hands over any finished read after code has set its sprite: a late arrival must not
             // replace that choice.
             Assets::DeliverBackgroundReads();
         },
         false},
    };
    for (const Case& c : cases) {
        // Without this a later case could find the picture already cached by an earlier one and
        // skip the read being tested.
        Assets::ClearCache();
        GameObject* root = tpl->Instantiate();
        ASSERT_TRUE(root) << c.name;
        auto* image = root->transform().GetChild(0)->gameObject()->GetComponent<Image>();
        ASSERT_TRUE(image);
        c.before(*image);
        const auto& got = image->sprite();
        if (c.fromFile) {
            ASSERT_TRUE(got) << c.name;
            // Compares pointers: the image must share the cached asset, not hold a second copy of
            // it.
            EXPECT_EQ(got, Assets::Load<Sprite>("art/pic.png")) << c.name;
            EXPECT_EQ(got->texture()->width(), 12) << c.name;
        } else {
            EXPECT_EQ(got, other) << c.name;
        }
        Destroy(root);
        // Destroy takes effect during a step, and a step of zero length carries it out without
        // advancing time.
        Engine::Get().Step(0);
    }
    // The content folder is shared by the whole process, so it must not keep pointing at this
    // test's temporary one.
    Assets::SetContentDir("content");
    ui::Shutdown();
}
