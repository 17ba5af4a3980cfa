// Cost of frames in which little or nothing changed, in the real main scene at phone sizes:
// a frame with no change at all, and one in which only the skins button's pulse and the
// tutorial hand moved (each iteration flips them between two fixed states, so nothing
// drifts), and for scale the same scene drawn in full.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "audio/AudioManager.h"
#include "autoplay/Autoplayer.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/ui/Ui.h"
#include "erase/EraseRegistration.h"
#include "game/GameController.h"
#include "game/GameRegistration.h"
#include "game/TutorialController.h"
#include "localization/LocalizationRegistration.h"
#include "player/PlayerRecordRegistration.h"
#include "player/UserData.h"
#include "screens/CanvasController.h"
#include "screens/DialogRegistration.h"
#include "screens/EraserButtonAnim.h"
#include "screens/SceneUtilityRegistration.h"
#include "screens/ScreenFittingRegistration.h"
#include "screens/SettingsManager.h"
#include "services/ServicesRegistration.h"
#include "shared/GameContext.h"
#include "support/TempDir.h"

namespace {

// The share of the screen the last frame drew again, where the build tells it (every
// case reports it: the CSV output wants the same columns throughout).
template <class F>
void CountRedrawn(benchmark::State& state, F& fr) {
    // The check depends on the template parameter, so a build without lastRedrawArea drops the
    // branch and still compiles. 5184 redrawn pixels of a 540 x 960 target (518400) give 1 %.
    if constexpr (requires { fr.lastRedrawArea(); })
        state.counters["redrawn %"] =
            100.0 * double(fr.lastRedrawArea()) / (double(fr.target().width()) * fr.target().height());
}

// Brings the main scene to the same state for each case: reset, reseed, load, then 180 steps of
// 1/60 s, three simulated seconds. It draws nothing itself, so callers render once before they
// start timing.
void LoadMain(int width, int height) {
    // Static, so the directory object outlives the single call and the path given to PlayerPrefs
    // stays good across all cases of the process.
    static TempDir dir;
    static bool registered = false;
    eng::Engine::Get().Reset();
    scr::GameContext::Reset();
    eng::Random::Seed(7);
    eng::PlayerPrefs::SetDataDirectory(dir.path);
    eng::Assets::SetContentDir(bench::BuiltContent());
    // The library calls a benchmark function repeatedly and three cases share this loader, so
    // modules and scenes are registered on the first call only. Registration has to come before
    // LoadScene, which finds "main" by its registered name.
    if (!registered) {
        registered = true;
        eng::gfx::Init();
        eng::ui::Init();
        eng::RegisterAnimModule();
        scr::RegisterPlayerRecordComponents();
        scr::RegisterLocalizationComponents();
        scr::RegisterAudioComponents();
        scr::RegisterEraseComponents();
        scr::RegisterGameComponents();
        scr::RegisterScreenFittingComponents();
        scr::RegisterSettingsComponents();
        scr::RegisterSceneUtilityComponents();
        scr::RegisterDialogComponents();
        scr::RegisterCanvasController();
        scr::RegisterAutoplayComponents();
        scr::RegisterServiceComponents();
        eng::RegisterTemplateScene("main", "scenes/main.json");
        for (int k = 0; k < 3; ++k)
            eng::RegisterTemplateScene("LevelSubscene_" + std::to_string(k),
                                       "scenes/LevelSubscene_" + std::to_string(k) + ".json");
    }
    // Set before the scene loads, so that it is laid out for this size from its first step.
    eng::Graphics::SetScreenSize(width, height);
    eng::SceneManager::LoadScene("main");
    // Level 1 shown, its hand out, the loading curtain gone.
    for (int i = 0; i < 180; ++i) eng::Engine::Get().Step(1.0f / 60.0f);
}

// No Step and no setter runs inside the loop, so what is timed is the renderer finding out that
// nothing has to be drawn.
void BM_MainUnchangedFrame(benchmark::State& state) {
    LoadMain(int(state.range(0)), int(state.range(1)));
    auto& fr = eng::FrameRenderer::Get();
    // Draws the freshly loaded scene outside the timing; otherwise the first timed frame would
    // have all of it to draw.
    fr.Render();
    for (auto _ : state) {
        fr.Render();
        benchmark::DoNotOptimize(fr.target().data());
    }
    CountRedrawn(state, fr);
    eng::Engine::Get().Reset();
}

// Moves two transforms directly instead of stepping the engine, so only the rendering of a small
// change is timed and no simulation.
void BM_MainSmallChangeFrame(benchmark::State& state) {
    LoadMain(int(state.range(0)), int(state.range(1)));
    auto& fr = eng::FrameRenderer::Get();
    eng::Transform* button = nullptr;
    if (auto* anim = eng::FindObjectOfType<scr::EraserButtonAnim>()) button = &anim->transform();
    eng::Transform* hand = nullptr;
    // Each link may be null, for instance when no tutorial is current; hand then stays null and
    // the case is skipped below.
    if (auto* game = scr::GameController::Current(); game && game->tutorialController)
        if (auto* t = game->tutorialController->current(); t && t->handObject) hand = &t->handObject->transform();
    // Both objects are needed: with one missing, the case would report a smaller change under the
    // same name.
    if (!button || !hand) {
        state.SkipWithError("the main scene has no skins button or no tutorial hand");
        return;
    }
    // Resting values are taken once, and both states are computed from them. Scaling the current
    // value instead would compound: 1.05, 1.1025 and so on.
    const eng::Vec3 scale = button->localScale(), at = hand->position();
    fr.Render();
    bool odd = false;
    for (auto _ : state) {
        // Flipped before use, so the first timed frame already differs from the one drawn above,
        // and each later frame differs from the one before it.
        odd = !odd;
        button->SetLocalScale(odd ? scale * 1.05f : scale);
        hand->SetPosition(odd ? at + eng::Vec3(0.08f, -0.05f, 0) : at);
        fr.Render();
        benchmark::DoNotOptimize(fr.target().data());
    }
    // Describes the last timed frame only, and is read before the engine is reset.
    CountRedrawn(state, fr);
    eng::Engine::Get().Reset();
}

// Same scene and state as the unchanged case, but RenderAll asks for a full redraw each time,
// which gives the upper figure to compare the other two with.
void BM_MainFullFrame(benchmark::State& state) {
    LoadMain(int(state.range(0)), int(state.range(1)));
    auto& fr = eng::FrameRenderer::Get();
    fr.Render();
    for (auto _ : state) {
        bench::RenderAll(fr);
        benchmark::DoNotOptimize(fr.target().data());
    }
    CountRedrawn(state, fr);
    eng::Engine::Get().Reset();
}

// Real time, because CPU time is measured on the main thread and would leave out work done by
// drawing threads.
BENCHMARK(BM_MainUnchangedFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MainSmallChangeFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MainFullFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
