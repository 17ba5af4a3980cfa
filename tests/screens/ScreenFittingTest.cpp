/*
 * Checks how the camera size, the safe-area correction and a full-screen image follow the shape of
 * the screen. The tests build their objects by hand, set the screen values first, then let
 * activation or one engine step run the component under test. The engine, the screen and the
 * cached safe-area ratio are shared by the whole process, so the fixture resets them before and
 * after each test.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/system/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "screens/AvoidSafeArea.h"
#include "screens/CameraSetup.h"
#include "screens/ImageFitScreen.h"

using namespace scr;

namespace {
class ScreenFittingTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Engine::Get().Reset();
        eng::Screen::Reset();
        AvoidSafeArea::ResetCachedRatio();
    }
    void TearDown() override {
        eng::Engine::Get().Reset();
        eng::Screen::Reset();
        AvoidSafeArea::ResetCachedRatio();
    }
};
}  // namespace

TEST_F(ScreenFittingTest, CameraSizeFollowsTheAspectWithoutClamping) {
    struct Case {
        float w, h, size, match;
    };
    // The expected values lie on one line: match = (0.75 - w/h) / (0.75 - 9/21) and size = 25 + 10
    // * match. For 9:16 that is 0.1875 / 0.32143 = 0.58333 and 30.8333. The 1:1 row gives a
    // negative match, which shows that nothing limits it to 0..1.
    const Case cases[] = {
        {9, 21, 35, 1},
        {3, 4, 25, 0},
        {9, 16, 30.8333f, 0.58333f},
        {9, 19.5f, 33.9744f, 0.89744f},
        {1, 1, 17.2222f, -0.77778f},
    };
    for (const Case& c : cases) {
        auto* go = eng::GameObject::Create("camera");
        // Kept inactive until the aspect is set, so that CameraSetup finds the right aspect when
        // activation runs it.
        go->SetActive(false);
        auto* cam = go->AddComponent<eng::Camera>();
        cam->SetAspect(c.w / c.h);
        auto* setup = go->AddComponent<CameraSetup>();
        go->SetActive(true);
        EXPECT_NEAR(cam->orthographicSize, c.size, 1e-3) << c.w << ":" << c.h;
        EXPECT_NEAR(setup->match, c.match, 1e-4) << c.w << ":" << c.h;
    }
}

TEST_F(ScreenFittingTest, NotchGrowsOrMovesTheTargetOnceAndIsReadOnce) {
    eng::Screen::SetSize(1080, 1920);
    eng::Screen::SetSafeAreaInsets({96, 0, 0, 0});  // 5 % of the height
    auto* canvasGo = eng::GameObject::Create("canvas");
    auto* canvasRect = canvasGo->AddComponent<eng::RectTransform>();
    canvasRect->sizeDelta = {1080, 1920};
    auto* targetGo = eng::GameObject::Create("bar");
    auto* target = targetGo->AddComponent<eng::RectTransform>();
    target->sizeDelta = {1080, 200};
    target->anchoredPosition = {0, 500};

    auto make = [&](bool size, bool pos) {
        auto* go = eng::GameObject::Create("avoid");
        go->SetActive(false);
        auto* a = go->AddComponent<AvoidSafeArea>();
        a->rectTransformCanvas = canvasRect;
        a->rectTransformTarget = target;
        a->updateSize = size;
        a->updatePosition = pos;
        a->positionRatio = 0.5f;
        go->SetActive(true);
    };
    make(true, false);
    // 5 % of the canvas height is 0.05 * 1920 = 96, added to the height of 200.
    EXPECT_NEAR(target->size().y, 296, 1e-3);
    make(false, true);
    // The same 96 times positionRatio 0.5 moves the target down by 48; its size is left alone.
    EXPECT_NEAR(target->anchoredPosition.y, 500 - 48, 1e-3);
    EXPECT_NEAR(AvoidSafeArea::GetUnsafeAreaRatio(), 0.05f, 1e-6);

    // A later change of the safe area is not picked up.
    eng::Screen::SetSafeAreaInsets({});
    EXPECT_NEAR(AvoidSafeArea::GetUnsafeAreaRatio(), 0.05f, 1e-6);
    AvoidSafeArea::ResetCachedRatio();
    EXPECT_EQ(AvoidSafeArea::GetUnsafeAreaRatio(), 0.0f);
    // With the ratio now 0, both corrections add nothing, so the height from the first call
    // remains.
    make(true, true);
    EXPECT_NEAR(target->size().y, 296, 1e-3);
}

TEST_F(ScreenFittingTest, FullScreenImageCoversTheCanvas) {
    eng::Screen::SetSize(1080, 2340);
    eng::Graphics::SetScreenSize(1080, 2340);
    EXPECT_NEAR(ImageFitScreen::CanvasSize({1080, 2340}, {1080, 1920}, 0).y, 2340, 1e-3);
    auto* canvasGo = eng::GameObject::Create("canvas");
    canvasGo->AddComponent<eng::RectTransform>();
    auto* canvas = canvasGo->AddComponent<eng::Canvas>();
    auto* scaler = canvasGo->AddComponent<eng::CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0;
    auto* imageGo = eng::GameObject::Create("bg");
    imageGo->transform().SetParent(&canvasGo->transform());
    imageGo->AddComponent<eng::RectTransform>()->sizeDelta = {1080, 1920};
    auto* image = imageGo->AddComponent<eng::Image>();
    auto* fit = imageGo->AddComponent<ImageFitScreen>();
    fit->canvas = canvas;
    fit->image = image;
    eng::Engine::Get().Step(0.016f);
    // Matching the width leaves the canvas 2340 high, and 2340 / 1920 = 1.21875. Both axes take
    // the larger factor, so the image keeps its shape and overhangs the sides.
    EXPECT_NEAR(imageGo->transform().localScale().x, 1.21875f, 1e-5);
    EXPECT_NEAR(imageGo->transform().localScale().y, 1.21875f, 1e-5);
    EXPECT_EQ(imageGo->transform().localScale().z, 1.0f);
}
