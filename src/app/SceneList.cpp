/*
 * Puts component types and scenes into the engine's registries at start-up and takes the UI down
 * again at the end. RegisterModules makes the types known that scene templates refer to;
 * RegisterScenes adds the scenes in a fixed order: the main one, those built in code, those found
 * as files in the content folder, and the level scenes. The order matters twice: the first scene
 * gets build index 0, and a content file gives way to a name that is already taken.
 */
#include "app/SceneList.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "audio/AudioManager.h"
#include "autoplay/Autoplayer.h"
#include "demo/GfxDemo.h"
#include "demo/UiDemo.h"
#include "editor/LevelEditor.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Gfx.h"
#include "engine/ui/Ui.h"
#include "erase/EraseRegistration.h"
#include "erase/EraseSandbox.h"
#include "erase/PixelEraserRegistration.h"
#include "game/GameRegistration.h"
#include "levelcheck/LevelScene.h"
#include "localization/LocalizationRegistration.h"
#include "player/PlayerRecordRegistration.h"
#include "screens/CanvasController.h"
#include "screens/DialogRegistration.h"
#include "screens/SceneUtilityRegistration.h"
#include "screens/ScreenFittingRegistration.h"
#include "screens/SettingsManager.h"
#include "services/ServicesRegistration.h"

namespace scr {

void RegisterModules() {
    eng::gfx::Init();
    eng::ui::Init();
    eng::RegisterAnimModule();
    RegisterPlayerRecordComponents();
    RegisterLocalizationComponents();
    RegisterAudioComponents();
    RegisterEraseComponents();
    RegisterPixelEraserComponents();
    RegisterGameComponents();
    RegisterScreenFittingComponents();
    RegisterSettingsComponents();
    RegisterSceneUtilityComponents();
    RegisterDialogComponents();
    RegisterCanvasController();
    RegisterAutoplayComponents();
    RegisterServiceComponents();
    RegisterLevelPlayComponent();
    RegisterEditorComponents();
}

void ShutdownModules() { eng::ui::Shutdown(); }

namespace {
// Every scenes/NAME.json of the content folder is a scene NAME, so a designer can add a
// scene without touching code. They come after the scenes built in code.
void RegisterContentScenes() {
    namespace fs = std::filesystem;
    // With an error code a missing folder is simply not a directory, so content without scenes/
    // adds nothing and does not throw.
    std::error_code ec;
    const fs::path dir = fs::path(eng::Assets::ContentDir()) / "scenes";
    if (!fs::is_directory(dir, ec)) return;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file(ec) && e.path().extension() == ".json") files.push_back(e.path());
    // A directory is listed in no defined order; sorting keeps the build order the same on every
    // machine.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        // The name drops folder and extension: scenes/intro.json becomes "intro".
        const std::string name = f.stem().string();
        if (name == kMainScene) continue;  // registered first, as build index 0
        // Sees only what is registered by now, so a scene that is to win over a file has to be
        // registered before the content scenes are read.
        if (eng::SceneManager::IsRegistered(name)) {
            eng::Log::Warning("scene file scenes/", f.filename().string(), " ignored: a scene named \"", name,
                              "\" is built in code");
            continue;
        }
        eng::RegisterTemplateScene(name, "scenes/" + f.filename().string());
    }
}
}  // namespace

void RegisterScenes() {
    // Build order: index 0 is where the game starts.
    eng::RegisterTemplateScene(kMainScene, std::string("scenes/") + kMainScene + ".json");
    RegisterEraseSandboxScene();
    eng::SceneManager::Register("empty", [](eng::Scene&) {});
    eng::SceneManager::Register("gfx-demo", scr::BuildGfxDemo);
    scr::RegisterUiDemoScene();
    RegisterContentScenes();
    RegisterLevelScenes();
}

}  // namespace scr
