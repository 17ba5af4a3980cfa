/*
 * Checks how a screen size turns into a canvas size, and how anchors, pivots, scale and rotation
 * turn into corner positions. The scaler table passes plain numbers to a static function, while
 * the fixture tests build a canvas and read its rectangles back without stepping the engine.
 * Expected corners are in canvas units, with y growing upwards.
 */
#include <gtest/gtest.h>

#include "UiTestUtil.h"

using namespace eng;

namespace {

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Graphics::SetScreenSize(1080, 2340);
    }
    void TearDown() override {
        Engine::Get().Reset();
        // The screen size outlives the fixture, so a test that changes it leaves 540 x 960 behind
        // rather than its own value.
        Graphics::SetScreenSize(540, 960);
    }
};

// Corner 0 is the lower left and corner 2 the upper right. Two opposite corners settle an upright
// rectangle only, so a rotated element needs its own checks.
void ExpectRect(const Vec2 c[4], float x0, float y0, float x1, float y1) {
    EXPECT_NEAR(c[0].x, x0, 1e-3f);
    EXPECT_NEAR(c[0].y, y0, 1e-3f);
    EXPECT_NEAR(c[2].x, x1, 1e-3f);
    EXPECT_NEAR(c[2].y, y1, 1e-3f);
}

}  // namespace

TEST(CanvasScaler, ScaleAndCanvasSizeOverScreens) {
    struct Case {
        Vec2 screen, reference;
        float match, scale;
        Vec2 canvas;
    };
    // Match 0 takes the width ratio, 1 the height ratio and 0.5 their geometric mean: ratios 1 and
    // 1.21875 give about 1.104, and 1080 / 1.104 is a canvas about 978 wide.
    const Case cases[] = {
        {{1080, 2340}, {1080, 1920}, 0, 1, {1080, 2340}},
        {{1080, 2340}, {1080, 1920}, 1, 2340.0f / 1920, {886.154f, 1920}},
        {{1080, 2340}, {1080, 1920}, 0.5f, std::sqrt(2340.0f / 1920), {978.28f, 2119.6f}},
        {{540, 960}, {1080, 1920}, 0.5f, 0.5f, {1080, 1920}},
        {{1440, 2560}, {1080, 1920}, 0, 1440.0f / 1080, {1080, 1920}},
        {{720, 1600}, {1080, 1920}, 1, 1600.0f / 1920, {864, 1920}},
        {{1080, 1920}, {0, 1920}, 0.5f, 1, {1080, 1920}},  // broken reference: one to one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y << " m=" << c.match);
        const float s = CanvasScaler::ScaleWithScreenSize(c.screen, c.reference, c.match);
        EXPECT_NEAR(s, c.scale, 1e-4f);
        EXPECT_NEAR(c.screen.x / s, c.canvas.x, 0.05f);
        EXPECT_NEAR(c.screen.y / s, c.canvas.y, 0.05f);
    }
}

TEST_F(Layout, RootCanvasFollowsTheScreen) {
    auto* canvas = uitest::MakeCanvas({1080, 1920}, 1);
    Rect r = canvas->GetComponent<RectTransform>()->rect();
    EXPECT_NEAR(r.height, 1920, 1e-3f);
    EXPECT_NEAR(r.width, 1080 / (2340.0f / 1920), 1e-2f);
    // An image sized like the reference covers this canvas when scaled by 1.21875.
    const Vec2 cs = canvas->GetComponent<Canvas>()->size();
    EXPECT_NEAR(std::max(cs.x / 1080, cs.y / 1920), 1.0f, 1e-5f);
    Graphics::SetScreenSize(1080, 2340);
    canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = 0;
    // Read with no step in between, so a changed match has to show in the size at once.
    const Vec2 cw = canvas->GetComponent<Canvas>()->size();
    EXPECT_NEAR(std::max(cw.x / 1080, cw.y / 1920), 1.21875f, 1e-5f);
}

TEST_F(Layout, AnchorsAndPivotsResolveToRectangles) {
    Graphics::SetScreenSize(1080, 1920);
    auto* canvas = uitest::MakeCanvas();
    struct Case {
        const char* what;
        Vec2 aMin, aMax, pos, size, pivot;
        float x0, y0, x1, y1;
    };
    // The size is added to the span between the anchors, and the position moves the pivot from its
    // anchor point. For the top strip, the width is 1080 + 0, the pivot lies at 1920 - 10 = 1910,
    // and the bottom is 1910 - 120 = 1790.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {0.5f, 0.5f}, 440, 910, 640, 1010},
        {"pivot lower left", {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {200, 100}, {0, 0}, 550, 980, 750, 1080},
        {"top-right corner", {1, 1}, {1, 1}, {-20, -30}, {100, 50}, {1, 1}, 960, 1840, 1060, 1890},
        {"stretch with margins", {0, 0}, {1, 1}, {0, 0}, {-100, -200}, {0.5f, 0.5f}, 50, 100, 1030, 1820},
        {"top strip", {0, 1}, {1, 1}, {0, -10}, {0, 120}, {0.5f, 1}, 0, 1790, 1080, 1910},
        {"left half, pivot right", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {1, 0.5f}, 0, 0, 540, 1920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* rt = uitest::MakeRect(canvas, c.aMin, c.aMax, c.pos, c.size, c.pivot);
        Vec2 corners[4];
        rt->GetCanvasCorners(corners);
        ExpectRect(corners, c.x0, c.y0, c.x1, c.y1);
        // The local rectangle is measured from the pivot: -100 for the centred case, 0 for a pivot
        // on the left edge.
        EXPECT_NEAR(rt->rect().x, -c.pivot.x * (c.x1 - c.x0), 1e-3f);
    }
}

TEST_F(Layout, NestedScaleAndRotationAboutThePivot) {
    Graphics::SetScreenSize(1080, 1920);
    auto* canvas = uitest::MakeCanvas();
    auto* panel = uitest::MakeRect(canvas, {0, 0}, {0, 0}, {100, 100}, {400, 200}, {0, 0});
    panel->transform().SetLocalScale(Vec3(2, 2, 1));
    // A child anchored at the panel's upper right, in the panel's own (scaled) space.
    auto* child = uitest::MakeRect(panel->gameObject(), {1, 1}, {1, 1}, {0, 0}, {20, 10}, {1, 1});
    Vec2 c[4];
    child->GetCanvasCorners(c);
    ExpectRect(c, 100 + 2 * 380, 100 + 2 * 190, 100 + 2 * 400, 100 + 2 * 200);

    auto* rotated = uitest::MakeRect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {0.5f, 0.5f});
    // The lower left corner's offset from the pivot, (-100, -50), turns into (50, -100).
    rotated->transform().SetLocalEulerAngles({0, 0, 90});
    rotated->GetCanvasCorners(c);
    // Lower left of the element goes to lower right after a quarter turn anticlockwise.
    EXPECT_NEAR(c[0].x, 540 + 50, 1e-3f);
    EXPECT_NEAR(c[0].y, 960 - 100, 1e-3f);

    auto* stretched = uitest::MakeRect(canvas, {0, 0}, {1, 0}, {0, 0}, {0, 50}, {0.5f, 0});
    // Axis 0 is the width. The anchors already span 1080, so 300 must be the final width, not an
    // amount added to that span.
    stretched->SetSizeWithCurrentAnchors(0, 300);
    EXPECT_NEAR(stretched->rect().width, 300, 1e-3f);
}
