// Per-frame cost of the erasing work (stamps into the brush target, every mask updated),
// plain form against the fast form, for several stamp and mask counts and both ways of
// sampling the brush target. One frame = one 32-texel move of the eraser (brush texel =
// 0.01 world units; stamps 32 texels wide; masks stacked under the stroke, as layers of a
// picture are, 5.12 units wide at 256, 512, 1024 or 2048 texels: 512 is one mask texel a
// brush texel). EraseFrameContent: the same stroke over masks as the levels have them
// (a tight mesh of a 900 x 700 picture 4.5 units wide, masks of 256 x 256: each mask
// texel about two brush texels, and cell corners between the mask's fixed-point steps).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Shader.h"
#include "erase/ErasingController.h"

#include "shared/GameContext.h"
#include "support/Textures.h"

using namespace eng;
using namespace scr;

namespace {

// An opaque ellipse filling a w x h picture: a layer's art with transparent corners.
std::shared_ptr<Texture2D> Ellipse(int w, int h) {
    auto tex = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
            tex->SetPixel(x, y, Rgba(1, 1, 1, dx * dx + dy * dy < 0.25f ? 1.0f : 0.0f));
        }
    return tex;
}

struct Scene {
    ErasingController* ctrl = nullptr;

    Scene(int masks, int stamps, FilterMode sampling, int maskSize, bool content = false) {
        Engine::Get().Reset();
        GameContext::Reset();
        gfx::Init();
        Graphics::SetScreenSize(1024, 1024);
        auto* camGo = GameObject::Create("Camera");
        camGo->transform().SetLocalPosition({0, 0, -10});
        auto* cam = camGo->AddComponent<Camera>();
        cam->orthographicSize = 5.12f;
        GameObject::Create("Detect")->AddComponent<PointDetectManager>();
        auto* brushGo = GameObject::Create("Eraser");
        auto* sr = brushGo->AddComponent<SpriteRenderer>();
        sr->sprite = Sprite::Create(support::DiscTexture(32), 100);
        auto* brush = brushGo->AddComponent<EraseBrushController>();
        brush->spriteRenderer = sr;
        ctrl = GameObject::Create("Erasing")->AddComponent<ErasingController>();
        ctrl->camera = cam;
        ctrl->brushController = brush;
        ctrl->brushMaterial = std::make_shared<Material>(Shader::Find("brush"));
        ctrl->uvSpaceMaskMaterial = std::make_shared<Material>(Shader::Find("uv-space-mask"));
        // n stamps over a 0.32 move: spacing a hair below 0.32 / (n - 1).
        ctrl->brushDragDistance = stamps > 1 ? 0.32f / float(stamps - 1) * 0.999f : 1.0f;
        ctrl->Initialize();
        ctrl->BrushRenderTexture()->filterMode = sampling;
        Engine::Get().Step(0.1f);
        ctrl->StartLevel();
        std::vector<Ref<RendererMask>> list;
        auto picture = content ? Ellipse(900, 700) : support::DiscTexture(256);
        for (int i = 0; i < masks; ++i) {
            auto* go = GameObject::Create("Layer");
            go->transform().SetLocalPosition({0.05f * float(i), 0, 0});
            go->AddComponent<SpriteRenderer>()->sprite =
                content ? Sprite::Create(picture, {0, 0, 900, 700}, {0.5f, 0.5f}, 200, SpriteMeshType::Tight)
                        : Sprite::Create(picture, 50);  // 5.12 units
            auto* mask = go->AddComponent<SpriteRendererMask>();
            mask->width = mask->height = maskSize;
            list.push_back(mask);
        }
        ctrl->StartStage(list);
        ctrl->OnPointerDown(ctrl->ScreenPositionFor({-2.4f, -2.4f}));
    }
    ~Scene() { Engine::Get().Reset(); }
};

void Frames(benchmark::State& state, bool fast, FilterMode sampling, int stamps, int masks, int maskSize,
            bool content) {
    RendererMask::updateMode = fast ? RendererMask::UpdateMode::Fast : RendererMask::UpdateMode::Reference;
    Scene scene(masks, stamps, sampling, maskSize, content);
    // Forward over fresh picture each frame (an erased texel costs less), in rows 0.4
    // apart across the layers; when the snake has covered them, the masks start over.
    Vec2 p(-2.4f, -2.4f);
    float dir = 1;
    double stampSum = 0, rectTexels = 0, frames = 0;
    for (auto _ : state) {
        p.x += 0.32f * dir;
        if (p.x > 2.4f || p.x < -2.4f) {
            p.x -= 0.32f * dir;
            dir = -dir;
            p.y += 0.4f;
            if (p.y > 2.4f) {
                state.PauseTiming();
                p.y = -2.4f;
                for (auto& m : scene.ctrl->rendererMasks) m->ResetMask();
                scene.ctrl->OnPointerUp(scene.ctrl->ScreenPositionFor(p));
                scene.ctrl->StartStage(scene.ctrl->rendererMasks);
                scene.ctrl->OnPointerDown(scene.ctrl->ScreenPositionFor(p));
                state.ResumeTiming();
                continue;
            }
        }
        scene.ctrl->OnPointerDrag(scene.ctrl->ScreenPositionFor(p));
        Engine::Get().Step(0.1f);  // 1/10 s: the eraser covers the whole move
        // What the frames drew on average (the last one may be the first of a fresh stroke).
        const IntRect r = RendererMask::brushStampRect;
        stampSum += double(scene.ctrl->brushController->brushMesh->vertexCount() / 4);
        rectTexels += double(r.width()) * double(r.height());
        ++frames;
    }
    state.counters["stamps"] = frames > 0 ? stampSum / frames : 0;
    state.counters["stampRectTexels"] = frames > 0 ? rectTexels / frames : 0;
    state.SetLabel(std::string(fast ? "fast" : "reference") + (sampling == FilterMode::Point ? " point" : " bilinear"));
}

void EraseFrame(benchmark::State& state) {
    Frames(state, state.range(0) == 1, state.range(1) == 0 ? FilterMode::Point : FilterMode::Bilinear,
           int(state.range(2)), int(state.range(3)), int(state.range(4)), false);
}

void EraseFrameContent(benchmark::State& state) {
    Frames(state, state.range(0) == 1, state.range(1) == 0 ? FilterMode::Point : FilterMode::Bilinear, 13, 4, 256,
           true);
}

void Args(benchmark::internal::Benchmark* b) {
    for (int fast : {0, 1})
        for (int sampling : {0, 1}) {
            for (int stamps : {1, 13, 50})
                for (int masks : {1, 4, 10}) b->Args({fast, sampling, stamps, masks, 512});
            for (int size : {256, 1024, 2048}) b->Args({fast, sampling, 13, 4, size});
        }
    b->ArgNames({"fast", "bilinear", "stamps", "masks", "size"})->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(EraseFrame)->Apply(Args);
BENCHMARK(EraseFrameContent)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"fast", "bilinear"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
