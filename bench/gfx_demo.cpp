// Cost of the drawing demo scene: one full-frame render, and a whole frame with the
// simulation (skeleton mesh, skinning, particles, tweens) at phone sizes.
#include <benchmark/benchmark.h>

#include "demo/GfxDemo.h"
#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/Graphics.h"
#include "engine/platform/CommandLine.h"

namespace {

// The demo as the screenshot shows it: 40 frames in, flower cheering, confetti in flight.
void LoadDemo(int width, int height) {
    eng::Engine::Get().Reset();
    eng::Assets::SetContentDir(eng::CommandLine::DefaultContentDir());
    eng::Graphics::SetScreenSize(width, height);
    eng::SceneManager::Register("gfx-demo", scr::BuildGfxDemo);
    eng::SceneManager::LoadScene("gfx-demo");
    for (int i = 0; i < 40; ++i) eng::Engine::Get().Step(1.0f / 60.0f);
}

void BM_DemoRender(benchmark::State& state) {
    LoadDemo(int(state.range(0)), int(state.range(1)));
    auto& fr = eng::FrameRenderer::Get();
    fr.Render();
    for (auto _ : state) {
        fr.Render();
        benchmark::DoNotOptimize(fr.target().data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    eng::Engine::Get().Reset();
}
BENCHMARK(BM_DemoRender)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

void BM_DemoStepAndRender(benchmark::State& state) {
    LoadDemo(int(state.range(0)), int(state.range(1)));
    auto& fr = eng::FrameRenderer::Get();
    for (auto _ : state) {
        eng::Engine::Get().Step(1.0f / 60.0f);
        fr.Render();
        benchmark::DoNotOptimize(fr.target().data());
    }
    eng::Engine::Get().Reset();
}
BENCHMARK(BM_DemoStepAndRender)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
