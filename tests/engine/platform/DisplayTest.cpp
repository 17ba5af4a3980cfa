#include <gtest/gtest.h>
#include "support/TempDir.h"

#include <SDL.h>
#include <stb/stb_image.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Display.h"
#include "engine/platform/FrameClock.h"
#include "engine/platform/Window.h"

namespace {

TEST(GameArea, FitsThePictureBetweenTheAspectLimits) {
    struct Case {
        int ww, wh, dw, dh;
        int x, y, w, h;
    };
    const Case cases[] = {
        {540, 960, 540, 960, 0, 0, 540, 960},      // default portrait fills
        {540, 960, 1080, 1920, 0, 0, 1080, 1920},  // HiDPI: pixels, not points
        {1200, 900, 1200, 900, 262, 0, 675, 900},  // landscape: bars left and right (3:4)
        {400, 1400, 400, 1400, 0, 233, 400, 933},  // very tall: bars above and below (9:21)
    };
    for (const auto& c : cases) {
        const auto a = eng::GameArea::Fit(c.ww, c.wh, c.dw, c.dh);
        EXPECT_EQ(std::vector<int>({a.x, a.y, a.w, a.h}), std::vector<int>({c.x, c.y, c.w, c.h}))
            << c.ww << "x" << c.wh;
    }
    // Corners of the picture map to the game's bottom-left origin.
    const auto a = eng::GameArea::Fit(1200, 900, 1200, 900);
    EXPECT_EQ(a.ToGame(262, 900), eng::Vec2(0, 0));
    EXPECT_EQ(a.ToGame(262 + 675, 0), eng::Vec2(675, 900));
}

TEST(FrameClock, MeasuresRealTimeAndClampsStalls) {
    double now = 10.0;
    eng::FrameClock clock(0, 0.1f, [&] { return now; });
    now += 0.016;
    EXPECT_NEAR(clock.Tick(), 0.016f, 1e-6);
    now += 3.0;  // a stall
    EXPECT_FLOAT_EQ(clock.Tick(), 0.1f);
    now -= 1.0;  // a clock that steps back never gives a negative frame
    EXPECT_FLOAT_EQ(clock.Tick(), 0.0f);
    eng::FrameClock fixed(1.0f / 60);
    EXPECT_FLOAT_EQ(fixed.Tick(), 1.0f / 60);
}

TEST(Frame, PngIsWrittenTopRowFirst) {
    // Bottom-up 1 x 2 picture: red bottom row, blue top row.
    const uint8_t px[] = {255, 0, 0, 255, 0, 0, 255, 255};
    TempDir dir;
    const auto path = dir.path + "/frame.png";
    ASSERT_TRUE(eng::WriteFramePNG(path, {px, 1, 2, true}));
    int w = 0, h = 0, n = 0;
    unsigned char* img = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(img);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(img[2], 255);  // first row read is blue
    EXPECT_EQ(img[4], 255);  // then red
    stbi_image_free(img);
    std::filesystem::remove(path);

    eng::LogCapture cap;
    EXPECT_FALSE(eng::WriteFramePNG("/nonexistent-dir/x.png", {px, 1, 2, true}));
    EXPECT_FALSE(eng::WriteFramePNG(path, {}));
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 2);
}

TEST(Window, OpensAtAPortraitSizeThatFitsTheScreen) {
    struct Case {
        eng::Vec2i want, usable, got;
    };
    const Case cases[] = {
        {{540, 960}, {1920, 1080}, {540, 960}},  // fits: as asked
        {{540, 960}, {1366, 728}, {368, 655}},   // a laptop: 90 % of the height, same shape
        {{540, 960}, {600, 2000}, {540, 960}},   // tall and narrow, still fits
        {{540, 960}, {400, 2000}, {380, 675}},   // too narrow: 95 % of the width
        {{540, 960}, {200, 300}, {180, 320}},    // never below the minimum
        {{540, 960}, {0, 0}, {540, 960}},        // no screen known
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::FitWindowSize(c.want, c.usable), c.got) << c.usable.x << "x" << c.usable.y;
}

// A window on SDL's dummy video driver, and a 64 x 64 frame to present in it.
class DummyWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        std::string err;
        w = eng::Window::Open({}, &err);
        ASSERT_TRUE(w) << err;
    }
    void TearDown() override {
        w.reset();
        SDL_Quit();
    }
    std::unique_ptr<eng::Window> w;
    std::vector<uint8_t> px = std::vector<uint8_t>(64 * 64 * 4, 200);
};

TEST_F(DummyWindow, PresentsAFrameOnceUntilTheWindowNeedsItAgain) {
    const auto presents = [&](uint64_t number, int size = 64) {
        const long before = w->presentCount();
        w->Present({px.data(), size, size, true, number});
        return w->presentCount() - before;
    };
    EXPECT_EQ(presents(7), 1);
    EXPECT_EQ(presents(7), 0);  // an idle frame: nothing to show
    EXPECT_EQ(presents(8), 1);
    EXPECT_EQ(presents(8, 32), 1);  // another size is another picture
    EXPECT_EQ(presents(0), 1);      // unnumbered frames always show
    EXPECT_EQ(presents(0), 1);
    EXPECT_EQ(presents(9), 1);
    // Uncovered: what the window showed may be gone.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(w->sdlWindow());
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
    EXPECT_EQ(presents(9), 1);
    EXPECT_EQ(presents(9), 0);
    w->Refit();
    EXPECT_EQ(presents(9), 1);
}

// A frame changed from the one the window holds sends only its changed rectangle.
TEST_F(DummyWindow, UploadsOnlyWhatChangedSinceTheFrameItHolds) {
    const auto sent = [&](uint64_t number, uint64_t from, int x, int y, int cw, int ch) {
        const long long before = w->uploadedTexels();
        w->Present({px.data(), 64, 64, true, number, from, x, y, cw, ch});
        return w->uploadedTexels() - before;
    };
    EXPECT_EQ(sent(7, 0, 0, 0, 64, 64), 64 * 64);
    EXPECT_EQ(sent(8, 7, 3, 5, 4, 2), 4 * 2);
    EXPECT_EQ(sent(9, 7, 3, 5, 4, 2), 64 * 64);    // changed from a frame no longer held
    EXPECT_EQ(sent(10, 9, 60, 0, 8, 8), 64 * 64);  // a rectangle past the edge is not trusted
    EXPECT_EQ(sent(11, 10, 0, 0, 64, 64), 64 * 64);
}

TEST(Display, WindowFallsBackToARendererThatWorksAndHeadlessHasNoWindow) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    std::string err;
    eng::LogCapture cap;
    auto d = eng::Display::Windowed({}, &err);
    ASSERT_TRUE(d) << err;
    EXPECT_FALSE(d->headless());
    // No GPU renderer behind the dummy driver: frames go into the window surface.
    EXPECT_TRUE(d->window()->presentsToSurface());
    // The dummy screen may be too small for 540 x 960: the window then shrinks to fit it.
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    EXPECT_EQ(d->gameSize(), eng::FitWindowSize({540, 960}, {usable.w, usable.h}));
    std::vector<uint8_t> px(540 * 960 * 4, 128);
    d->Present({px.data(), 540, 960, true});
    d->Present({px.data(), 10, 10, false});  // another size is scaled, not refused
    d.reset();
    SDL_Quit();

    auto h = eng::Display::Headless({270, 480});
    EXPECT_TRUE(h->headless());
    EXPECT_EQ(h->gameSize(), eng::Vec2i(270, 480));
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    h->Present({px.data(), 10, 10, true});
}

}  // namespace
