// The UI blend over a whole 1080 x 1920 frame: a full-screen picture scaled up four times
// (the level cover) and a plain colour, both translucent, over a busy frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/UiDraw.h"

namespace {

using namespace eng;

std::shared_ptr<Texture2D> Cover() {
    // A vertical gradient with a few soft discs, opaque, as the cover picture is.
    auto t = std::make_shared<Texture2D>(270, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 270; ++x) {
            const float d = float((x - 60) * (x - 60) + (y - 300) * (y - 300));
            const float disc = d < 900 ? 0.15f : 0.0f;
            t->SetPixel(x, y, Rgba(1, 0.45f + 0.25f * float(y) / 480 + disc, 0.4f + disc, 1));
        }
    t->Apply();
    return t;
}

void Fill(RenderTexture& rt) {
    uint32_t seed = 5;
    for (size_t i = 0; i < rt.byteSize(); ++i) rt.data()[i] = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
}

void UiBlend(benchmark::State& state) {
    const bool textured = state.range(0) != 0;
    RenderTexture rt(1080, 1920);
    rt.Create();
    Fill(rt);
    const auto tex = Cover();
    const std::vector<Vec2> pts = {{0, 0}, {1080, 0}, {1080, 1920}, {0, 1920}}, uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    float a = 0.5f;
    for (auto _ : state) {
        uidraw::Polygon(rt, pts, uv, textured ? tex.get() : nullptr, Rgba(1, 1, 1, a));
        a = a > 0.9f ? 0.1f : a + 0.013f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(UiBlend)->ArgName("textured")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
