// Cost of the demo scenes: one full-frame render of the drawing demo and of the UI demo,
// and a whole frame with the simulation (skeleton mesh, skinning, particles, tweens) at
// phone sizes. Every iteration draws one of the same frames: the drawing-only ones draw a
// state that does not move, and the stepped one replays a fixed run of frames from a
// fresh load, so no figure drifts with how long it ran.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "demo/GfxDemo.h"
#include "demo/UiDemo.h"
#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/Graphics.h"
#include "engine/platform/CommandLine.h"
#include "engine/ui/Ui.h"

namespace {

// The scene as the screenshot shows it: 40 frames in (flower cheering, confetti in flight).
void Load(const char* scene, int width, int height) {
    eng::Engine::Get().Reset();
    eng::Random::Seed(7);
    eng::Assets::SetContentDir(bench::BuiltContent());
    eng::Graphics::SetScreenSize(width, height);
    eng::ui::Init();
    eng::SceneManager::Register("gfx-demo", scr::BuildGfxDemo);
    scr::RegisterUiDemoScene();
    eng::SceneManager::LoadScene(scene);
    for (int i = 0; i < 40; ++i) eng::Engine::Get().Step(1.0f / 60.0f);
}

void Render(benchmark::State& state, const char* scene) {
    Load(scene, int(state.range(0)), int(state.range(1)));
    auto& fr = eng::FrameRenderer::Get();
    fr.Render();
    for (auto _ : state) {
        bench::RenderAll(fr);
        benchmark::DoNotOptimize(fr.target().data());
    }
    state.counters["threads"] = fr.threadCount();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    eng::Engine::Get().Reset();
}
void BM_DemoRender(benchmark::State& state) { Render(state, "gfx-demo"); }
void BM_UiDemoRender(benchmark::State& state) { Render(state, "ui-demo"); }
BENCHMARK(BM_DemoRender)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UiDemoRender)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames 40..99 of the demo, over and over.
void BM_DemoStepAndRender(benchmark::State& state) {
    constexpr int kRun = 60;
    Load("gfx-demo", int(state.range(0)), int(state.range(1)));
    auto& fr = eng::FrameRenderer::Get();
    int frame = 0;
    for (auto _ : state) {
        if (frame == kRun) {
            state.PauseTiming();
            Load("gfx-demo", int(state.range(0)), int(state.range(1)));
            frame = 0;
            state.ResumeTiming();
        }
        eng::Engine::Get().Step(1.0f / 60.0f);
        fr.Render();
        benchmark::DoNotOptimize(fr.target().data());
        ++frame;
    }
    eng::Engine::Get().Reset();
}
BENCHMARK(BM_DemoStepAndRender)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
