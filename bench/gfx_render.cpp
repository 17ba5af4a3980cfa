// Cost of drawing: one full frame at phone sizes, and raw rasterizer fill rate.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Shader.h"

namespace {

// Red and green ramp across the picture, and alpha drops to 0 in every fifth diagonal band of
// 16-texel tiles. Texel (40, 50) lies in tile (2, 3): 2 + 3 = 5, and 5 % 5 = 0, so it is
// transparent. Drawing thus meets opaque and empty areas in one picture.
std::shared_ptr<eng::Texture2D> Picture(int w, int h) {
    auto t = std::make_shared<eng::Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, {x / float(w), y / float(h), 0.5f, ((x / 16 + y / 16) % 5) ? 1.0f : 0.0f});
    return t;
}

// A level-like scene: a full-screen background, six overlapping picture parts of which
// two carry masks being erased, and confetti in flight.
void BuildScene() {
    // Objects left by the previous run go first, as the library may call a benchmark function
    // several times while it settles the iteration count.
    eng::Engine::Get().Reset();
    eng::gfx::Init();
    eng::SceneManager::SetActiveScene(eng::SceneManager::CreateScene("bench"));
    auto* camGo = eng::GameObject::Create("Camera");
    camGo->transform().SetPosition({0, 0, -10});
    camGo->AddComponent<eng::Camera>()->orthographicSize = 5;
    auto bg = eng::GameObject::Create("Background")->AddComponent<eng::SpriteRenderer>();
    // 540 x 960 texels at 96 per unit make 5.625 x 10 units, which is the whole view of a camera
    // of half-height 5 on a 9:16 screen.
    bg->sprite = eng::Sprite::Create(Picture(540, 960), 96);
    for (int i = 0; i < 6; ++i) {
        auto* go = eng::GameObject::Create("Part");
        // i % 2 picks the column and the integer i / 2 the row: part 3 lands at (1.5, 0). Parts
        // are 512 / 128 = 4 units wide but 3 apart, so neighbours overlap by one unit.
        go->transform().SetPosition({-1.5f + (i % 2) * 3.0f, -3 + (i / 2) * 3.0f, 0});
        auto* sr = go->AddComponent<eng::SpriteRenderer>();
        sr->sprite = eng::Sprite::Create(Picture(512, 512), 128);
        sr->sortingOrder = 1 + i;
        if (i < 2) {
            auto mask = std::make_shared<eng::RenderTexture>(512, 512, 0, eng::TextureFormat::R8);
            mask->Create();
            eng::MaterialPropertyBlock b;
            b.SetTexture("_MaskTex", mask);
            sr->SetPropertyBlock(b);
        }
    }
    auto* confetti = eng::GameObject::Create("Confetti")->AddComponent<eng::ParticleSystem>();
    confetti->burstCount = 150;
    // Seeded before the burst, so that whatever it draws from Random repeats and runs with
    // different thread counts are compared on the same picture.
    eng::Random::Seed(1);
    confetti->Play();
    // Nothing steps the engine afterwards, so the confetti stays as it is at 0.3 s for every timed
    // frame.
    confetti->Simulate(0.3f);
}

// Third argument: drawing threads (0: the frame renderer's automatic choice).
void BM_FullFrame(benchmark::State& state) {
    eng::Graphics::SetScreenSize(int(state.range(0)), int(state.range(1)));
    BuildScene();
    auto& fr = eng::FrameRenderer::Get();
    fr.SetThreadCount(int(state.range(2)));
    // Read back from the renderer, so a run with argument 0 reports the count in use.
    state.counters["threads"] = fr.threadCount();
    // An untimed frame first, to keep first-use work out of the figures.
    fr.Render();
    for (auto _ : state) {
        bench::RenderAll(fr);
        benchmark::DoNotOptimize(fr.target().data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The renderer is shared by the whole process, so the automatic choice is put back for
    // whatever runs next.
    fr.SetThreadCount(0);
    eng::Engine::Get().Reset();
}
// Two products rather than one keep each width with its own height: eight runs, and none at 540 x
// 1920.
BENCHMARK(BM_FullFrame)
    ->ArgNames({"w", "h", "threads"})
    ->ArgsProduct({{540}, {960}, {1, 2, 4, 0}})
    ->ArgsProduct({{1080}, {1920}, {1, 2, 4, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Two triangles covering a 512 x 512 target with the given shader.
void BM_Fill512(benchmark::State& state, const char* shader, eng::TextureFormat format,
                eng::FilterMode filter = eng::FilterMode::Bilinear) {
    eng::gfx::Init();
    eng::RenderTexture rt(512, 512, 0, format);
    // Makes rt the target that DrawMeshNow draws into. Declared after rt, so it ends before rt is
    // destroyed.
    eng::ActiveTargetScope scope(&rt);
    eng::Mesh quad;
    quad.SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}});
    quad.SetUVs(0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    // The triangles share the edge from vertex 1 to vertex 2 and together fill the square.
    quad.SetTriangles(std::vector<int>{0, 1, 2, 2, 1, 3});
    eng::Material m(eng::Shader::Find(shader));
    auto tex = Picture(256, 256);
    tex->filterMode = filter;
    m.SetMainTexture(tex);
    // With identity matrices the corners at -1 and 1 are already clip coordinates, so the quad
    // spans the whole target.
    m.SetMatrix(eng::ShaderIds::VPMatrix(), eng::Mat4(1));
    m.SetMatrix(eng::ShaderIds::MVPMatrix(), eng::Mat4(1));
    // Comes after the texture and matrices are set, since DrawMeshNow draws with the pass made
    // current here.
    m.SetPass(0);
    for (auto _ : state) {
        eng::Graphics::DrawMeshNow(quad, eng::Mat4(1));
        benchmark::DoNotOptimize(rt.data());
    }
    // Counts 512 * 512 = 262144 texels an iteration, which holds only while the quad covers the
    // full target.
    state.counters["texels/s"] =
        benchmark::Counter(double(state.iterations()) * 512 * 512, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_Fill512, sprite_rgba, "sprite", eng::TextureFormat::RGBA8);
// Differs from the case above in the filter alone, so the gap between the two is the cost of
// bilinear sampling.
BENCHMARK_CAPTURE(BM_Fill512, sprite_point_rgba, "sprite", eng::TextureFormat::RGBA8, eng::FilterMode::Point);
BENCHMARK_CAPTURE(BM_Fill512, unlit_rgba, "unlit color", eng::TextureFormat::RGBA8);
BENCHMARK_CAPTURE(BM_Fill512, brush_r8, "brush", eng::TextureFormat::R8);
BENCHMARK_CAPTURE(BM_Fill512, uv_space_mask_r8, "uv-space-mask", eng::TextureFormat::R8);

}  // namespace

BENCHMARK_MAIN();
