// The shipped HUD template (content/ui/hud.json) with its dialogs, instantiated on its own,
// and time driven by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/SceneEventRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/platform/Input.h"
#include "engine/system/Application.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistration.h"
#include "localization/LanguageSetup.h"
#include "localization/LocalizationRegistration.h"
#include "localization/LocalizeManager.h"
#include "player/UserData.h"
#include "screens/CanvasController.h"
#include "screens/DialogRegistration.h"
#include "screens/SceneUtilityRegistration.h"
#include "screens/ScreenFittingRegistration.h"
#include "screens/SettingsManager.h"
#include "services/RemoteConfig.h"
#include "support/TempDir.h"

namespace hudtest {

using namespace eng;
using namespace scr;

// SetUp prepares the engine and the player's data but builds no HUD, so a derived test calls
// MakeHud afterwards and then moves time with Run.
class HudFixture : public ::testing::Test {
protected:
    // A power of two, so frame times add up without rounding: 0.25 s is exactly 16 frames.
    static constexpr float kDt = 1.0f / 64;

    // The data directory is switched to the temporary folder before UserData::Load runs, and the
    // component types are registered before MakeHud instantiates templates that use them.
    void SetUp() override {
        Engine::Get().Reset();
        PlayerPrefs::SetDataDirectory(dir.path);
        Assets::SetContentDir(std::string(SCRUBLA_BUILD_DIR) + "/content");
        gfx::Init();
        ui::Init();
        RegisterLocalizationComponents();
        RegisterScreenFittingComponents();
        RegisterSceneUtilityComponents();
        RegisterCanvasController();
        RegisterDialogComponents();
        RegisterGameComponents();
        RegisterSettingsComponents();
        Graphics::SetScreenSize(540, 960);
        UserData::Load();
        Input::Install();
    }
    // The reachability override and the data directory are static settings that outlast the
    // fixture object, so they are put back here for the next test.
    void TearDown() override {
        Input::Clear();
        Engine::Get().Reset();
        ui::Shutdown();
        Application::SetInternetReachableOverride(std::nullopt);
        PlayerPrefs::SetDataDirectory("");
    }

    // The HUD with its four dialogs, woken as in the main scene.
    void MakeHud() {
        // The language is set up from these tables before the HUD template is instantiated.
        auto lm = Assets::Load<Template>("localization/localize_manager.json");
        ASSERT_TRUE(lm);
        GameObject* tables = lm->Instantiate();
        ASSERT_TRUE(tables && tables->GetComponent<LocalizeManager>());
        SetupLanguage(*tables->GetComponent<LocalizeManager>());
        auto tpl = Assets::Load<Template>("ui/hud.json");
        ASSERT_TRUE(tpl);
        GameObject* root = tpl->Instantiate();
        ASSERT_TRUE(root);
        hud = root->GetComponent<CanvasController>();
        ASSERT_TRUE(hud);
        ASSERT_TRUE(hud->ratingController && hud->quitGameController && hud->warningController &&
                    hud->languageController);
        // The HUD shares the fixture's GameState, so a test changes what the HUD sees by writing
        // to state.
        hud->gameState = state;
        // Counts the request and marks the level as not loaded. Nothing in the fixture sets the
        // flag back, so a test that wants the load to finish sets it itself.
        hud->LoadNextLevelAction = [this] {
            ++nextLevelCalls;
            state->levelLoadingFinished = false;
        };
    }
    void Run(float seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame count instead of cutting off.
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i) Engine::Get().Step(kDt);
    }

    TempDir dir;
    std::shared_ptr<GameState> state = std::make_shared<GameState>();
    CanvasController* hud = nullptr;
    static bool Open(Component* dialog) { return dialog->gameObject()->activeSelf(); }
    int nextLevelCalls = 0;
};

}  // namespace hudtest
