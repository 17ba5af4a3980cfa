/*
 * Checks how a frame of RGBA bytes is copied into an SDL surface: row order, channel order,
 * scaling, clipping and the rectangle reported as written. The frames carry values computed from
 * their pixel positions or from a fixed generator, so a misplaced pixel shows up as a wrong
 * colour. Surfaces start in one flat grey, which tells written pixels from untouched ones. A
 * separate test covers the parsing of the present choice and the recognition of software GL
 * renderers.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/platform/SurfaceBlit.h"
#include "engine/platform/Window.h"

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Every channel starts at 9, a colour that Pixels never produces because its blue is 200. The
// pointer type carries SDL_FreeSurface, so a surface is freed when its owner leaves scope.
SurfacePtr Surface(int w, int h, Uint32 format) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format), &SDL_FreeSurface);
    SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, 9, 9, 9));
    return s;
}

// r g b of surface pixel (x, y), top-left origin.
std::vector<int> At(SDL_Surface* s, int x, int y) {
    Uint8 r = 0, g = 0, b = 0;
    // The pitch counts bytes and can be larger than four times the width, so the row is found on a
    // byte pointer before the cast to 32-bit pixels.
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], s->format, &r, &g, &b);
    return {r, g, b};
}

// A 2 x 3 bottom-up frame: pixel (x, row) is (10 * x + 1, 10 * row + 2, 200).
std::vector<uint8_t> Pixels() {
    std::vector<uint8_t> px;
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 2; ++x) px.insert(px.end(), {uint8_t(10 * x + 1), uint8_t(10 * row + 2), 200, 255});
    return px;
}

TEST(SurfaceBlit, CopiesFlippedInEveryChannelOrder) {
    const auto px = Pixels();
    for (Uint32 format : {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_BGRA8888}) {
        auto s = Surface(4, 5, format);
        // The picture sits one pixel in from the left and the top. Surface row 1 therefore shows
        // memory row 2, whose green is 10 * 2 + 2 = 22, and surface row 3 shows memory row 0 with
        // green 2.
        eng::BlitFrame({px.data(), 2, 3, true}, s.get(), {1, 1, 2, 3});
        EXPECT_EQ(At(s.get(), 1, 1), std::vector<int>({1, 22, 200}))
            << SDL_GetPixelFormatName(format);  // top: last row
        EXPECT_EQ(At(s.get(), 2, 3), std::vector<int>({11, 2, 200})) << SDL_GetPixelFormatName(format);
        EXPECT_EQ(At(s.get(), 0, 0), std::vector<int>({9, 9, 9}));  // outside the picture: untouched
        EXPECT_EQ(At(s.get(), 3, 4), std::vector<int>({9, 9, 9}));
    }
    auto s = Surface(2, 3, SDL_PIXELFORMAT_XRGB8888);
    eng::BlitFrame({px.data(), 2, 3, false}, s.get(), {0, 0, 2, 3});
    EXPECT_EQ(At(s.get(), 0, 0), std::vector<int>({1, 2, 200}));  // top-down frames stay as they are
}

TEST(SurfaceBlit, ScalesClipsAndWritesOnlyTheAskedRows) {
    const auto px = Pixels();
    auto s = Surface(4, 6, SDL_PIXELFORMAT_XRGB8888);
    eng::BlitFrame({px.data(), 2, 3, true}, s.get(), {0, 0, 4, 6});  // twice the size, nearest
    // Surface column 3 maps to frame column 3 / 2 = 1, giving red 11, and the top row comes from
    // the last memory row, giving green 22.
    EXPECT_EQ(At(s.get(), 3, 0), std::vector<int>({11, 22, 200}));
    EXPECT_EQ(At(s.get(), 1, 5), std::vector<int>({1, 2, 200}));

    auto t = Surface(3, 3, SDL_PIXELFORMAT_XRGB8888);
    // The picture starts at column 2 of a surface 3 wide, so its second column is cut off and only
    // one row is asked for. The result is one pixel at (2, 1).
    const SDL_Rect wrote = eng::BlitFrameRows({px.data(), 2, 3, true}, t.get(), {2, 0, 2, 3}, 1, 1);
    EXPECT_EQ(std::vector<int>({wrote.x, wrote.y, wrote.w, wrote.h}), std::vector<int>({2, 1, 1, 1}));
    EXPECT_EQ(At(t.get(), 2, 1), std::vector<int>({1, 12, 200}));  // row 1 is the middle one
    EXPECT_EQ(At(t.get(), 2, 0), std::vector<int>({9, 9, 9}));
    const SDL_Rect off = eng::BlitFrameRows({px.data(), 2, 3, true}, t.get(), {5, 0, 2, 3}, 0, 3);
    // The picture lies wholly to the right of the surface. The product accepts an empty rectangle
    // whichever of its sides is zero.
    EXPECT_EQ(off.w * off.h, 0);

    // A rectangle of the frame, scaled: frame column 1 of the bottom memory row is the
    // bottom-right 2 x 2 of a twice-as-large picture; its neighbours stay as they were.
    auto r = Surface(4, 6, SDL_PIXELFORMAT_XRGB8888);
    // The last rectangle is in frame pixels, with y counted in memory rows. At a scale of 2,
    // column 1 becomes columns 2 and 3, and memory row 0 of a bottom-up frame becomes the lowest
    // two rows, 4 and 5.
    const SDL_Rect part = eng::BlitFrameRect({px.data(), 2, 3, true}, r.get(), {0, 0, 4, 6}, {1, 0, 1, 1});
    EXPECT_EQ(std::vector<int>({part.x, part.y, part.w, part.h}), std::vector<int>({2, 4, 2, 2}));
    EXPECT_EQ(At(r.get(), 2, 5), std::vector<int>({11, 2, 200}));
    EXPECT_EQ(At(r.get(), 3, 4), std::vector<int>({11, 2, 200}));
    EXPECT_EQ(At(r.get(), 1, 5), std::vector<int>({9, 9, 9}));
    EXPECT_EQ(At(r.get(), 2, 3), std::vector<int>({9, 9, 9}));

    auto bars = Surface(4, 4, SDL_PIXELFORMAT_XRGB8888);
    // The rectangle is the picture: columns 1 and 2 keep their grey, and the columns left and
    // right of it turn black.
    eng::FillBars(bars.get(), {1, 0, 2, 4});
    EXPECT_EQ(At(bars.get(), 0, 2), std::vector<int>({0, 0, 0}));
    EXPECT_EQ(At(bars.get(), 3, 2), std::vector<int>({0, 0, 0}));
    EXPECT_EQ(At(bars.get(), 1, 2), std::vector<int>({9, 9, 9}));
}

TEST(Window, PresentsThroughAGpuOnlyWhenAskedOrWhenItIsOne) {
    std::string problem;
    EXPECT_EQ(eng::ParsePresentChoice(nullptr, &problem), eng::PresentChoice::Auto);
    EXPECT_EQ(eng::ParsePresentChoice("auto", &problem), eng::PresentChoice::Auto);
    EXPECT_EQ(eng::ParsePresentChoice("gpu", &problem), eng::PresentChoice::Gpu);
    EXPECT_EQ(eng::ParsePresentChoice("surface", &problem), eng::PresentChoice::Surface);
    // The same string went through the four calls above, so one check shows that neither null nor
    // a known word reports a problem.
    EXPECT_TRUE(problem.empty());
    // An unknown word falls back to Auto and is quoted in the problem text.
    EXPECT_EQ(eng::ParsePresentChoice("GPU!", &problem), eng::PresentChoice::Auto);
    EXPECT_NE(problem.find("GPU!"), std::string::npos);

    // The renderer string goes on after the name, so a comparison with the whole string would miss
    // it.
    EXPECT_TRUE(eng::IsSoftwareGl("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(eng::IsSoftwareGl("softpipe"));
    EXPECT_FALSE(eng::IsSoftwareGl("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(eng::IsSoftwareGl(""));
}

}  // namespace

namespace {
// Rows long enough for the four-at-a-time packing and its tail, in every channel order the
// packing has a fast form for and one it has not; the window shows them opaque.
TEST(SurfaceBlit, LongRowsKeepEveryChannelInEveryOrder) {
    // Thirteen pixels are three groups of four and one left over, so both the grouped path and the
    // tail run in each row.
    const int w = 13, h = 2;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    uint32_t seed = 99;
    // The unsigned product wraps by definition, and the fixed seed gives the same bytes in every
    // run. The top byte is taken because the low bits of such a generator repeat after a short
    // period.
    for (uint8_t& b : px) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    for (Uint32 format : {SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888,
                          SDL_PIXELFORMAT_XBGR8888, SDL_PIXELFORMAT_BGRA8888}) {
        auto s = Surface(w, h, format);
        eng::BlitFrame({px.data(), w, h, false}, s.get(), {0, 0, w, h});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Uint8 r = 0, g = 0, b = 0, a = 0;
                const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
                // SDL reports alpha 255 for formats without an alpha channel, so the alpha
                // comparison can only fail for ARGB, ABGR and BGRA. The frame's own alpha bytes
                // are random and must not come through.
                SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], s->format, &r, &g, &b, &a);
                const uint8_t* p = &px[(size_t(y) * w + size_t(x)) * 4];
                EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{p[0], p[1], p[2], 255}))
                    << SDL_GetPixelFormatName(format) << " at " << x << ", " << y;
            }
    }
}
}  // namespace
