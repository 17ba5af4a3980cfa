// The UI fill's span kernels against its texel-by-texel kernel, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/gfx/Raster.h"
#include "engine/gfx/SpriteRowsAvx2.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/UiDraw.h"

using namespace eng;

namespace {

// Old texels of every kind: noise, a plain band (the usual background) and clear ones.
void Paint(RenderTexture& t) {
    uint32_t seed = 12345;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            uint8_t* p = t.data() + (size_t(y) * size_t(t.width()) + size_t(x)) * 4;
            for (int c = 0; c < 4; ++c) {
                seed = seed * 1664525u + 1013904223u;
                p[c] = y < 20 ? uint8_t(seed >> 24) : (y < 40 ? uint8_t(60 + 40 * c) : 0);
            }
        }
}

// Clear corners, a solid middle, soft edges and a few odd texels: every path of the spans.
std::shared_ptr<Texture2D> GlyphLike(TextureFormat format) {
    auto t = std::make_shared<Texture2D>(23, 17, format);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x) {
            const float d = std::hypot(x - 11.0f, y - 8.0f);
            const float a = d < 5 ? 1.0f : (d < 8 ? (8 - d) / 3 : 0.0f);
            // Colour in blocks, so many reads see four equal taps.
            t->SetPixel(
                x, y, Rgba((x / 6) / 4.0f, 0.8f, (x / 6 + y / 6) % 2 ? 1.0f : 0.3f, x == 13 && y % 4 == 1 ? 0.5f : a));
        }
    t->Apply();
    return t;
}

TEST(UiDraw, SpansWriteTheTexelKernelsBytes) {
    const auto rgba = GlyphLike(TextureFormat::RGBA8), red = GlyphLike(TextureFormat::R8);
    struct Case {
        const char* name;
        const Texture* tex;
        Rgba color;
        float turn;  // radians; 0 keeps rows aligned with the texture's
    };
    const Case cases[] = {
        {"plain opaque", nullptr, {0.2f, 0.6f, 0.35f, 1}, 0},
        {"plain translucent", nullptr, {0.93f, 0.3f, 0.96f, 0.37f}, 0},
        {"plain turned", nullptr, {0.1f, 0.9f, 0.5f, 0.6f}, 0.4f},
        {"textured", rgba.get(), {1, 1, 1, 1}, 0},
        {"textured tinted", rgba.get(), {1, 0.85f, 0.4f, 0.55f}, 0},
        {"textured turned", rgba.get(), {0.9f, 1, 1, 1}, 0.7f},
        {"one channel", red.get(), {1, 1, 1, 0.8f}, 0.2f},
    };
    for (const Case& c : cases) {
        RenderTexture spans(96, 64), texels(96, 64);
        spans.Create();
        texels.Create();
        Paint(spans);
        Paint(texels);
        // Scaled up over the three bands, so every texture texel covers many target texels.
        std::vector<Vec2> pts, uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const Vec2 centre(48.3f, 31.7f), half(41.0f, 29.0f);
        for (const Vec2 k : uv) {
            const Vec2 d((k.x * 2 - 1) * half.x, (k.y * 2 - 1) * half.y);
            pts.push_back(centre + Vec2(d.x * std::cos(c.turn) - d.y * std::sin(c.turn),
                                        d.x * std::sin(c.turn) + d.y * std::cos(c.turn)));
        }
        uidraw::Polygon(spans, pts, uv, c.tex, c.color);
        raster::spanKernels = false;
        uidraw::Polygon(texels, pts, uv, c.tex, c.color);
        raster::spanKernels = true;
        size_t differ = 0;
        for (size_t i = 0; i < spans.byteSize(); ++i) differ += spans.data()[i] != texels.data()[i];
        EXPECT_EQ(differ, 0u) << c.name;
        // Something was drawn.
        RenderTexture untouched(96, 64);
        untouched.Create();
        Paint(untouched);
        EXPECT_NE(std::memcmp(untouched.data(), spans.data(), spans.byteSize()), 0) << c.name;
    }
}

}  // namespace

// Random polygons over random old texels: the spans (SIMD where the machine has it) must
// write what the texel kernel writes, for textures of any size (borders included), any
// tint and alpha, and rows of any length and offset.
TEST(UiDraw, RandomPolygonsMatchTheTexelKernel) {
    uint32_t seed = 777;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto unit = [&] { return float(next() % 100001) / 100000.0f; };
    struct Tint {
        const char* name;
        bool textured;
        float alpha;  // below 0: random
    };
    const Tint tints[] = {
        {"plain, random alpha", false, -1},      {"plain, alpha near 0", false, 0.004f},
        {"plain, alpha near 1", false, 0.9987f}, {"textured, random alpha", true, -1},
        {"textured, opaque tint", true, 1},      {"textured, faint", true, 0.02f},
    };
    const bool avx2 = raster::span::UseAvx2();
    for (const bool wide : {false, true}) {
        if (wide && !avx2) continue;
        raster::span::UseAvx2() = wide;
        for (const Tint& k : tints)
            for (int round = 0; round < 40; ++round) {
                // Every tenth picture is wide and shrunk: more columns than a row's chunk reads.
                const int tw = round % 10 == 9 ? 300 + int(next() % 200) : 1 + int(next() % 9),
                          th = 1 + int(next() % 7);
                auto tex = std::make_shared<Texture2D>(tw, th);
                for (size_t i = 0; i < tex->byteSize(); ++i) {
                    // Clear, opaque and in-between alphas all appear; some texels repeat.
                    const uint32_t r = next();
                    tex->data()[i] = (i % 4 == 3) ? uint8_t(r % 3 == 0 ? 0 : (r % 3 == 1 ? 255 : r >> 12))
                                                  : uint8_t(r % 5 == 0 ? 200 : r >> 12);
                }
                tex->Apply();
                const Rgba color(unit() * 1.1f, unit(), unit(), k.alpha < 0 ? 0.01f + unit() * 0.99f : k.alpha);
                const int w = 5 + int(next() % 70), h = 3 + int(next() % 30);
                RenderTexture spans(w, h), texels(w, h);
                spans.Create();
                texels.Create();
                for (size_t i = 0; i < spans.byteSize(); ++i) spans.data()[i] = texels.data()[i] = uint8_t(next() >> 4);
                // A quad a little past the target's edges, scaled and turned at random.
                const Vec2 centre(unit() * float(w), unit() * float(h));
                const Vec2 half(1 + unit() * float(w), 1 + unit() * float(h));
                const float turn = next() % 2 ? 0.0f : unit() * 3.0f;
                std::vector<Vec2> pts, uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (const Vec2 q : uv) {
                    const Vec2 d((q.x * 2 - 1) * half.x, (q.y * 2 - 1) * half.y);
                    pts.push_back(centre + Vec2(d.x * std::cos(turn) - d.y * std::sin(turn),
                                                d.x * std::sin(turn) + d.y * std::cos(turn)));
                }
                const Texture* t = k.textured ? tex.get() : nullptr;
                uidraw::Polygon(spans, pts, uv, t, color);
                raster::spanKernels = false;
                uidraw::Polygon(texels, pts, uv, t, color);
                raster::spanKernels = true;
                size_t differ = 0;
                for (size_t i = 0; i < spans.byteSize(); ++i) differ += spans.data()[i] != texels.data()[i];
                EXPECT_EQ(differ, 0u) << k.name << ", round " << round << ", texture " << tw << "x" << th << ", target "
                                      << w << "x" << h << (wide ? ", AVX2" : ", SSE2");
            }
    }
    raster::span::UseAvx2() = avx2;
}
