#include "app/App.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>

#include "app/SceneList.h"
#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/platform/Display.h"
#include "engine/platform/FrameClock.h"
#include "engine/platform/Input.h"
#include "engine/system/Application.h"
#include "engine/system/QuitSignals.h"
#include "engine/system/Screen.h"

namespace scr {
namespace {

// Headless runs take fixed steps so that screenshots and autoplay come out the same on
// every machine; a window follows the real clock.
constexpr float kHeadlessStep = 1.0f / 60.0f;

bool CheckOptions(const eng::CommandLineOptions& o) {
    if (!o.logFile.empty()) {
        if (!std::ofstream(o.logFile, std::ios::app)) {
            eng::Log::Error("--log: cannot write to ", o.logFile);
            return false;
        }
        eng::Log::SetFile(o.logFile);
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(o.contentDir, ec)) {
        eng::Log::Error("content folder ", o.contentDir, " does not exist (set it with --content-dir DIR)");
        return false;
    }
    if (!o.scene.empty() && !eng::SceneManager::IsRegistered(o.scene)) {
        std::string names;
        for (const auto& n : eng::SceneManager::RegisteredNames()) names += (names.empty() ? "" : ", ") + n;
        eng::Log::Error("--scene: no scene named \"", o.scene, "\" (scenes: ", names, ")");
        return false;
    }
    return true;
}

void ApplyScreen(const eng::Display& d) {
    const eng::Vec2i size = d.gameSize();
    if (size.x != eng::Screen::width() || size.y != eng::Screen::height()) eng::Screen::SetSize(size.x, size.y);
}

eng::FrameView CurrentFrame() {
    eng::RenderTexture& t = eng::FrameRenderer::Get().target();
    if (t.empty() || t.format() != eng::TextureFormat::RGBA8) return {};
    return {t.data(), t.width(), t.height(), true};
}

}  // namespace

int RunGame(const eng::CommandLineOptions& options) {
    eng::CommandLine::SetCurrent(options);
    // Input's frame hook goes first, so every pointer dispatch a module adds sees the
    // events of the current frame.
    eng::Input::Install();
    eng::Assets::SetContentDir(options.contentDir);
    RegisterModules();
    RegisterScenes();
    if (!CheckOptions(options)) return 2;
    if (!options.dataDir.empty()) eng::PlayerPrefs::SetDataDirectory(options.dataDir);
    if (options.seed) eng::Random::Seed(*options.seed);
    if (options.safeArea) eng::Screen::SetSafeAreaInsets(*options.safeArea);

    std::unique_ptr<eng::Display> display;
    if (options.headless) {
        display = eng::Display::Headless({540, 960});
    } else {
        std::string err;
        display = eng::Display::Windowed({}, &err);
        if (!display) {
            eng::Log::Error(err, " (no display? try --headless)");
            SDL_Quit();
            return 1;
        }
    }
    display->Install();
    ApplyScreen(*display);
    eng::FrameRenderer::Get().InstallHook();
    eng::QuitSignals::Install();

    auto& engine = eng::Engine::Get();
    const std::string first = options.scene.empty() ? eng::SceneManager::NameOf(0) : options.scene;
    eng::Scene* start = first.empty() ? nullptr : eng::SceneManager::LoadScene(first);
    if (start && start->buildFailed()) {
        // The template's own error line said what is wrong; an empty screen would not.
        eng::Log::Error("start scene \"", first, "\" could not be built; stopping");
        eng::QuitSignals::Uninstall();
        engine.Reset();
        display.reset();
        SDL_Quit();
        return 2;
    }

    eng::FrameClock clock(options.headless ? kHeadlessStep : 0.0f);
    long frames = 0;
    while (!engine.quitRequested() && (options.frames < 0 || frames < options.frames)) {
        eng::Application::PollQuitSignals();
        if (engine.quitRequested()) break;
        ApplyScreen(*display);
        engine.Step(clock.Tick());
        display->Present(CurrentFrame());
        ++frames;
    }
    // Every way out (closed window, Escape-driven quit, signal, --frames) says goodbye
    // once, so the player's record is saved.
    engine.NotifyQuit();
    // Settings written by scenes without a record keeper still reach the disk.
    eng::PlayerPrefs::Save();

    int code = 0;
    if (!options.screenshot.empty()) {
        if (eng::WriteFramePNG(options.screenshot, CurrentFrame()))
            eng::Log::Info("screenshot ", options.screenshot, " after ", frames, " frames");
        else
            code = 1;
    }
    eng::QuitSignals::Uninstall();
    // Objects go while the modules' own lists (renderers, canvases, sounds) still exist.
    engine.Reset();
    display.reset();
    SDL_Quit();
    return code;
}

}  // namespace scr
