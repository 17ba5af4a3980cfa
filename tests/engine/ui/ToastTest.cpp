#include <gtest/gtest.h>

#include <filesystem>

#include "UiTestUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/system/Toast.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/ToastView.h"
#include "engine/ui/Ui.h"

using namespace eng;

namespace {
class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Graphics::SetScreenSize(540, 960);
        ui::Init();
    }
    void TearDown() override {
        Engine::Get().Reset();
        ui::Shutdown();
    }
};

int CountLit(const RenderTexture& t, IntRect r) {
    int n = 0;
    for (int y = r.yMin; y < r.yMax; ++y)
        for (int x = r.xMin; x < r.xMax; ++x)
            if (t.GetPixel(x, y).r > 0.8f) ++n;
    return n;
}
}  // namespace

TEST_F(Overlay, ToastShowsForTwoSecondsOfRealTime) {
    Time::timeScale = 0;  // a paused game still shows it
    Toast::Show("No internet connection!");
    ToastView* view = ToastView::Current();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isShowing());
    RenderTexture frame(540, 960);
    frame.Create();
    for (int i = 0; i < 60; ++i) Engine::Get().Step(1.0f / 60);
    Canvas::RenderAll(frame);
    EXPECT_GT(CountLit(frame, {0, 0, 540, 300}), 50);  // white letters near the bottom
    EXPECT_TRUE(view->isShowing());
    for (int i = 0; i < 61; ++i) Engine::Get().Step(1.0f / 60);
    EXPECT_FALSE(view->isShowing());
    std::fill(frame.data(), frame.data() + frame.byteSize(), uint8_t(0));
    Canvas::RenderAll(frame);
    EXPECT_EQ(CountLit(frame, {0, 0, 540, 960}), 0);
    Toast::Show("保存しました");  // a message needing the CJK face
    EXPECT_EQ(ToastView::Current(), view);
    EXPECT_TRUE(view->isShowing());
}

// The handler is the UI's only between Init and Shutdown: a later test, or a run after the
// UI went, sees its toasts in the log again.
TEST_F(Overlay, ShutdownGivesToastsBackToTheLogAndInitTakesThemAgain) {
    ui::Shutdown();
    {
        LogCapture cap;
        Toast::Show("after shutdown");
        EXPECT_TRUE(cap.Contains("Toast: after shutdown"));
        EXPECT_EQ(ToastView::Current(), nullptr);
    }
    ui::Init();
    LogCapture cap;
    Toast::Show("after init");
    EXPECT_FALSE(cap.Contains("Toast: after init"));
    ASSERT_NE(ToastView::Current(), nullptr);
    EXPECT_TRUE(ToastView::Current()->isShowing());
}
