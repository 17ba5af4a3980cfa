#include "app/App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/DevOverlay.h"
#include "app/FrameTimes.h"
#include "app/ProblemScreen.h"
#include "app/RenderTargets.h"
#include "app/SceneList.h"
#include "app/Session.h"
#include "app/StartupChecks.h"
#include "app/StrokeSession.h"
#include "autoplay/Autoplayer.h"
#include "editor/LevelEditor.h"
#include "editor/LiveReload.h"
#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/persist/DataDirectory.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/platform/Autoplay.h"
#include "engine/platform/Display.h"
#include "engine/platform/FrameClock.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Input.h"
#include "engine/system/Application.h"
#include "engine/system/QuitSignals.h"
#include "engine/system/Screen.h"
#include "game/GameController.h"
#include "levelcheck/LevelCheck.h"
#include "sdk/analytics/EventSink.h"
#include "shared/GameContext.h"

namespace scr {
namespace {

// Headless runs take fixed steps so that screenshots and autoplay come out the same on
// every machine; a window follows the real clock.
constexpr float kHeadlessStep = 1.0f / 60.0f;
// How long quitting waits, at most, for a store another process holds and for the
// analytics collector to take the last lines.
constexpr double kQuitSaveWaitSeconds = 3;
constexpr double kQuitFlushSeconds = 2;

// Taken before main runs, so the launch time counts SDL, fonts, the store and the first scene.
const auto kLaunched = std::chrono::steady_clock::now();

std::string MillisecondsSince(std::chrono::steady_clock::time_point t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms",
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
    return text;
}

bool CheckScene(const eng::CommandLineOptions& o) {
    if (o.scene.empty() || eng::SceneManager::IsRegistered(o.scene)) return true;
    std::string names;
    for (const auto& n : eng::SceneManager::RegisteredNames()) names += (names.empty() ? "" : ", ") + n;
    eng::Log::Error("--scene: no scene named \"", o.scene, "\" (scenes: ", names, ")");
    return false;
}

// `size`: the game area (a replay asks for the recording's).
std::unique_ptr<eng::Display> OpenDisplay(const eng::CommandLineOptions& o, eng::Vec2i size, int& code) {
    if (o.headless) return eng::Display::Headless(size);
    std::string err;
    // An invisible window would play for ever with nobody to see or stop it.
    if (!eng::Window::CanShow(&err)) {
        eng::Log::Error(err, "; to play without a window, add --headless");
        code = 2;
        return nullptr;
    }
    eng::WindowOptions window;
    window.title = kWindowTitle;
    window.width = size.x;
    window.height = size.y;
    // For measuring at other sizes (scripts/frame-times): SCRUBLA_WINDOW_SIZE=1080x1920.
    if (const char* s = std::getenv("SCRUBLA_WINDOW_SIZE"); s && *s) {
        int w = 0, h = 0;
        if (std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= eng::kMaxTextureSize &&
            h <= eng::kMaxTextureSize) {
            window.width = w;
            window.height = h;
        } else {
            eng::Log::Error("SCRUBLA_WINDOW_SIZE: expected WIDTHxHEIGHT, got \"", s, "\"; keeping ", size.x, "x",
                            size.y);
        }
    }
    auto display = eng::Display::Windowed(window, &err);
    if (!display) {
        eng::Log::Error(err);
        code = 1;
    }
    return display;
}

void ApplyScreen(const eng::Display& d) {
    const eng::Vec2i size = d.gameSize();
    if (size.x != eng::Screen::width() || size.y != eng::Screen::height()) eng::Screen::SetSize(size.x, size.y);
}

eng::FrameView CurrentFrame() {
    eng::RenderTexture& t = eng::FrameRenderer::Get().target();
    if (t.empty() || t.format() != eng::TextureFormat::RGBA8) return {};
    const auto& fr = eng::FrameRenderer::Get();
    const eng::IntRect c = fr.changedRect();
    return {t.data(),         t.width(), t.height(), true,      fr.frameNumber(),
            fr.changedFrom(), c.xMin,    c.yMin,     c.width(), c.height()};
}

// The frame with the level editor's layer, when the editor runs.
eng::FrameView Composed() {
    if (LevelEditor* editor = LiveEditor()) return editor->Compose(CurrentFrame());
    return CurrentFrame();
}

// The exit code an autoplay verdict asks for; -1 while the run goes on.
int AutoplayExit(eng::Autoplay::Verdict v, const std::string& scene) {
    using V = eng::Autoplay::Verdict;
    switch (v) {
        case V::Unclaimed: eng::Log::Error("--autoplay: scene \"", scene, "\" has nothing to play"); return 2;
        case V::Stalled:
            eng::Log::Error("autoplay (", eng::Autoplay::Player(), "): no progress in ", eng::Autoplay::StallFrames(),
                            " frames; stopped");
            return 1;
        case V::Failed: return 1;
        default: return -1;
    }
}

}  // namespace

int RunGame(const AppOptions& app) {
    // First of all, so a signal during start-up still ends in a normal quit; SDL is told
    // to keep its own handlers out.
    eng::QuitSignals::Install();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    eng::CommandLineOptions options = app.engine;
    if (!options.dataDir.empty()) eng::PlayerPrefs::SetDataDirectory(options.dataDir);
    if (!CheckPaths(options)) return 2;
    // Two games on one folder would each save over the other's progress. A replay plays
    // on a throwaway folder of its own.
    if (const std::string why = options.replayFile.empty() ? eng::DataDirectory::Claim() : ""; !why.empty()) {
        eng::Log::Error("data folder ", eng::DataDirectory::Get(), ": ", why,
                        "; close it first or choose another folder with --data-dir DIR");
        return 2;
    }
    eng::CommandLine::SetCurrent(options);
    // Input's frame hook goes first, so every pointer dispatch a module adds sees the
    // events of the current frame.
    eng::Input::Install();
    eng::Assets::SetContentDir(options.contentDir);
    // Art read ahead in a window waits for the time paced frames leave; headless, no frame
    // ever waits, so the reads share the core instead.
    eng::Assets::SetIdleReads(!options.headless);
    RegisterModules();
    // On every way out, after the engine's objects are gone.
    struct ModulesDown {
        ~ModulesDown() { ShutdownModules(); }
    } modulesDown;
    ScopedSession session;
    RegisterScenes();
    if (app.edit > 0) {
        const size_t levels = ReadCatalogue().levels.size();
        if (size_t(app.edit) > levels) {
            eng::Log::Error("--edit: there is no level ", app.edit, " (the catalogue has ", levels, ")");
            return 2;
        }
        RegisterEditorScene(app.edit);
        if (options.scene.empty()) options.scene = "level-editor";
    }
    if (!CheckScene(options)) return 2;
    if (options.seed) eng::Random::Seed(*options.seed);
    if (options.safeArea) eng::Screen::SetSafeAreaInsets(*options.safeArea);
    StrokeSession strokes;
    if (!strokes.Prepare(options, app.autoplay)) return 2;

    int code = 0;
    // The editor's panels above and below the picture want more pixels than a phone's game.
    const eng::Vec2i size = options.size.value_or(app.edit > 0 ? eng::Vec2i{720, 1280} : eng::Vec2i{540, 960});
    std::unique_ptr<eng::Display> display = OpenDisplay(options, strokes.GameSize(size), code);
    if (!display) {
        SDL_Quit();
        return code;
    }
    display->Install();
    ApplyScreen(*display);
    eng::FrameRenderer::Get().InstallHook();
    // Until the main screen has a quit dialog, Escape leaves the game.
    eng::Input::SetBackQuits(true);

    auto& engine = eng::Engine::Get();
    const std::string first = strokes.Scene(options.scene.empty() ? eng::SceneManager::NameOf(0) : options.scene);
    strokes.Begin(display->gameSize(), first);
    eng::Autoplay::Begin(app.autoplay);
    GameContext::Active().Get<AutoplayRequest>().levels = std::max(0, app.autoplay);
    eng::Scene* start = first.empty() ? nullptr : eng::SceneManager::LoadScene(first);
    // Content that lets no level start: its line is shown over whatever there is and the run
    // ends with 2 (a window stays until the player closes it; headless, once it is drawn).
    bool cannotStart = false;
    if (start && start->buildFailed()) {
        // The template's own error line says what is wrong; an empty screen would not.
        const std::string why = eng::Log::LastError();
        eng::Log::Error("start scene \"", first, "\" could not be built; stopping");
        ShowProblemScreen(why);
        cannotStart = true;
        code = 2;
    }
    eng::Log::Info("scene ", first.empty() ? "(none)" : first, options.headless ? ", headless" : ", in a window",
                   ", data in ", eng::DataDirectory::Get());

    eng::FrameClock clock(options.headless ? kHeadlessStep : 0.0f);
    std::unique_ptr<eng::FramePacer> pacer;
    if (display->window()) pacer = std::make_unique<eng::FramePacer>(display->window()->refreshRate());
    long frames = 0;
    int signal = 0;
    const int frameLimit = strokes.FrameLimit(options.frames);
    DevOverlay dev(options);
    std::unique_ptr<LiveReload> watch;
    if (app.watch) watch = std::make_unique<LiveReload>();
    auto compose = [&] { return dev.Compose(watch ? watch->Compose(Composed()) : Composed()); };
    FrameTimes times;
    while (!engine.quitRequested() && (frameLimit < 0 || frames < frameLimit)) {
        if (eng::Application::PollQuitSignals()) {
            signal = eng::QuitSignals::LastSignal();
            break;
        }
        ApplyScreen(*display);
        dev.FrameStart();
        if (watch) watch->Tick();
        times.Begin();
        engine.Step(strokes.Step(clock.Tick()));
        dev.AfterStep(frames);
        dev.FrameEnd();
        display->Present(compose());
        times.End();
        if (++frames == 1) eng::Log::Info("first frame shown ", MillisecondsSince(kLaunched), " after launch");
        if (cannotStart && (options.headless || app.autoplay > 0)) break;
        if (GameController* gc = cannotStart ? nullptr : GameController::Current(); gc && !gc->startProblem().empty()) {
            ShowProblemScreen(gc->startProblem());
            cannotStart = true;
            code = 2;
            continue;
        }
        if (const int c = AutoplayExit(eng::Autoplay::Check(), first); c >= 0) {
            code = c;
            break;
        }
        if (pacer) pacer->Wait(engine.paused());
    }
    if (code == 0 && eng::Autoplay::Check() == eng::Autoplay::Verdict::Running && !signal) {
        eng::Log::Error("autoplay: stopped after ", frames, " frames, before the run was over");
        code = 1;
    }
    // Every way out (closed window, Escape, signal, --frames, autoplay) says goodbye once,
    // so the player's record is saved once; signals that come now only set a flag.
    engine.NotifyQuit();
    // Settings written by scenes without a record keeper still reach the disk. A store
    // another process holds is waited for, a little.
    const bool saved = eng::PlayerPrefs::SaveAtQuit(kQuitSaveWaitSeconds);
    sdk::analytics::FlushAtQuit(kQuitFlushSeconds);
    eng::Log::Info("quit", signal ? std::string(" on ") + eng::QuitSignals::Name(signal) : std::string(),
                   saved ? ", progress saved" : ", progress NOT saved (" + eng::PlayerPrefs::SaveProblem() + ")",
                   " after ", frames, " frames");

    if (!options.screenshot.empty()) {
        if (eng::WriteFramePNG(options.screenshot, compose()))
            eng::Log::Info("screenshot ", options.screenshot, " after ", frames, " frames");
        else if (code == 0)
            code = 1;
    }
    if (!options.dumpTargetsDir.empty() && WriteRenderTargets(options.dumpTargetsDir, "") < 0) code = 1;
    code = strokes.Finish(frames, code);
    // The signal handlers stay until the process ends: one more signal during the
    // teardown must not turn a clean exit into a killed one.
    engine.Reset();
    display.reset();
    SDL_Quit();
    return code;
}

}  // namespace scr
