/*
 * Measures the band the eraser skins leave on a plain square and compares its half-width with the
 * radius typed in their data. MeasureSkinReach builds the erasing objects, feeds the pointer
 * positions from FingerSamples one per engine step, then reads the mask sideways from the stroke's
 * centre line into a SkinReach. Fits and Problem judge that result later without touching the
 * engine. Engine and texture cache are shared state, so the world is reset before the build and on
 * the way out, failures included.
 */
#include "levelcheck/SkinReach.h"

#include <cmath>
#include <cstdio>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Sampling.h"
#include "engine/gfx/Sprite.h"
#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "erase/EraserProperty.h"
#include "erase/ErasingController.h"
#include "erase/RenderTextureCache.h"
#include "levelcheck/LevelScene.h"
#include "shared/GameContext.h"

namespace scr {
namespace {

// An engine step and a finger sample share this length, so the stroke keeps to kFingerSpeed: 5
// units a second is about 0.083 units a step.
constexpr float kStep = 1.0f / 60.0f;
// The plain cover: a square this wide at the origin, with a mask about as fine as the
// shipped levels' (their 256-texel masks span 4 to 5 units).
constexpr float kCoverSize = 6.4f;
constexpr int kCoverMask = 512;
constexpr float kStrokeLength = 2.4f;
// Spread over half a turn, 22.5 degrees apart, since a stroke drawn backwards covers the same
// line.
constexpr int kDirections = 8;
// A cover texel keeping less than this share of its opacity no longer shows.
constexpr float kClearedAt = 0.5f;

void ResetWorld() {
    eng::Engine::Get().Reset();
    GameContext::Active().Get<SingletonState<RenderTextureCache>>() = {};
}

}  // namespace

// A skin that cleared nothing does not fit, whatever its typed radius. With clears at 0.31 the
// typed value may differ by 0.031, so 0.25 fails.
bool SkinReach::Fits() const { return clears > 0 && std::abs(typed - clears) <= kReachTolerance * clears; }

std::string SkinReach::Problem() const {
    if (Fits()) return "";
    char buf[160];
    // The share is of the measured radius: typed 0.25 against 0.31 gives -0.19, printed as 19 %
    // short.
    const float off = clears > 0 ? (typed - clears) / clears : 0;
    std::snprintf(buf, sizeof buf, "detects within %.2f but clears %.3f (%.3f to %.3f): %.0f %% %s", typed, clears,
                  narrowest, widest, std::abs(off) * 100, off < 0 ? "short" : "beyond");
    return buf;
}

// The product of speed and dt must be above zero, or the inner loop would not advance.
std::vector<eng::Vec2> FingerSamples(const std::vector<eng::Vec2>& path, float speed, float dt) {
    std::vector<eng::Vec2> out;
    if (path.empty()) return out;
    out.push_back(path.front());
    const float stepLength = speed * dt;
    float carried = 0;  // distance walked along the current leg before this frame's point
    for (size_t i = 1; i < path.size(); ++i) {
        const eng::Vec2 a = path[i - 1], b = path[i];
        const float len = glm::length(b - a);
        if (len <= 0) continue;
        // Distance left over from the last leg shortens the first step here, so corners do not
        // change the pace. With steps of 0.083, a leg of 0.2 gets points at 0.083 and 0.167 and
        // carries 0.033; the next leg's first point then lies 0.05 in.
        float at = stepLength - carried;
        for (; at < len; at += stepLength) out.push_back(a + (b - a) * (at / len));
        carried = len - (at - stepLength);
    }
    if (glm::length(out.back() - path.back()) > 1e-6f) out.push_back(path.back());
    return out;
}

std::vector<SkinReach> MeasureSkinReach(std::string& why) {
    std::vector<SkinReach> out;
    ResetWorld();
    nlohmann::json roots = MainSceneErasingObjects(why);
    auto pool = eng::Assets::Load<EraserPropertyPool>("erase/eraser_pool.json");
    if (!pool) why = "erase/eraser_pool.json cannot be loaded";
    auto tpl = roots.is_null() || !pool ? nullptr : eng::Template::FromJson(std::move(roots), "scenes/main.json");
    if (!tpl || !tpl->InstantiateAll(nullptr)) {
        if (why.empty()) why = "the main scene's erasing objects cannot be made";
        ResetWorld();
        return out;
    }
    eng::Input::Install();
    eng::EventSystem::Get().Install();
    auto* ctrl = eng::FindObjectOfType<ErasingController>();
    if (!ctrl || !ctrl->brushController || !ctrl->camera) {
        why = "the main scene has no working erasing controller";
        ResetWorld();
        return out;
    }
    ctrl->Initialize();
    eng::Engine::Get().Step(kStep);  // the controller takes the camera matrix

    auto* cover = eng::GameObject::Create("Cover");
    auto* sr = cover->AddComponent<eng::SpriteRenderer>();
    sr->sprite =
        eng::Sprite::Create(eng::Texture2D::WhiteTexture(), eng::Rect{0, 0, 1, 1}, {0.5f, 0.5f}, 1.0f / kCoverSize);
    auto* mask = cover->AddComponent<SpriteRendererMask>();
    mask->width = mask->height = kCoverMask;
    ctrl->StartLevel();
    const std::vector<eng::Ref<RendererMask>> masks{eng::Ref<RendererMask>(mask)};

    // How far from `c` along `n` the cover stays cleared.
    auto clearedTo = [&](eng::Vec2 c, eng::Vec2 n) {
        const eng::raster::Sampler s = eng::raster::Sampler::Of(mask->MaskTextureState()->texture.get());
        auto at = [&](float t) {
            const eng::Vec2 p = c + n * t;
            return eng::raster::SampleChannel<eng::FilterMode::Bilinear>(s, p.x / kCoverSize + 0.5f,
                                                                         p.y / kCoverSize + 0.5f, 0);
        };
        constexpr float dt = 0.002f;
        float prev = at(0);
        // An uncleared centre line counts as no reach, which pulls the average down.
        if (prev < kClearedAt) return 0.0f;
        for (float t = dt; t < 1.5f; t += dt) {
            const float m = at(t);
            // The edge lies between the last two readings; prev is at least 0.5 and m below it, so
            // the divisor is positive. Readings of 0.6 and then 0.4 at t = 0.302 put it at 0.301.
            if (m < kClearedAt) return t - dt * (kClearedAt - m) / (prev - m);
            prev = m;
        }
        return 1.5f;
    };

    for (const auto& skin : pool->eraserProperties) {
        if (!skin) continue;
        ctrl->brushController->SetProperty(skin);
        SkinReach r;
        r.id = skin->id;
        r.typed = skin->detectPointRadius;
        r.narrowest = 1e9f;
        float sum = 0;
        for (int k = 0; k < kDirections; ++k) {
            const float a = float(k) * 3.14159265f / kDirections;
            const eng::Vec2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
            // The reading takes the cleared band to be this one stroke's, so the stage is begun
            // again for each direction.
            ctrl->StartStage(masks);
            const auto finger = FingerSamples({d * (-kStrokeLength / 2), d * (kStrokeLength / 2)}, kFingerSpeed, kStep);
            eng::Input::QueuePointerDown(0, ctrl->ScreenPositionFor(finger.front()));
            eng::Engine::Get().Step(kStep);
            for (size_t i = 1; i < finger.size(); ++i) {
                eng::Input::QueuePointerMove(0, ctrl->ScreenPositionFor(finger[i]));
                eng::Engine::Get().Step(kStep);
            }
            // The middle of the stroke, away from its rounded ends.
            float side = 0;
            int samples = 0;
            // 17 places with both sides read make 34 samples; the bound 0.401 keeps rounding from
            // dropping the last place.
            for (float s = -0.4f; s <= 0.401f; s += 0.05f, samples += 2)
                side += clearedTo(d * s, n) + clearedTo(d * s, -n);
            const float half = side / float(samples);
            sum += half;
            r.narrowest = std::min(r.narrowest, half);
            r.widest = std::max(r.widest, half);
            // The finger lifts only after the band is read, so the figures do not depend on what
            // the release does to the mask.
            eng::Input::QueuePointerUp(0, ctrl->ScreenPositionFor(finger.back()));
            eng::Engine::Get().Step(kStep);
        }
        r.clears = sum / kDirections;
        out.push_back(r);
    }
    eng::Input::Clear();
    ResetWorld();
    return out;
}

}  // namespace scr
