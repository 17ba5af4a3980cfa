/*
 * Runs the two command-line jobs on levels, checking them and scaffolding a new one, without
 * entering the game's main loop. Both return 2 when the content folder is missing; once the work
 * has begun, the exit code is the one CheckLevels or MakeNewLevel gives.
 */
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/App.h"
#include "app/SceneList.h"
#include "app/Session.h"
#include "editor/NewLevel.h"
#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/platform/ContentDir.h"
#include "engine/platform/Input.h"
#include "engine/system/Screen.h"
#include "levelcheck/LevelCheck.h"

namespace scr {

int RunLevelCheck(const AppOptions& app) {
    const eng::CommandLineOptions& options = app.engine;
    std::error_code ec;
    // With `ec`, a path that cannot be examined counts as missing instead of throwing.
    if (options.contentDir.empty() || !std::filesystem::is_directory(options.contentDir, ec)) {
        eng::Log::Error(options.contentDir.empty() ? eng::ContentDir::NotFoundMessage()
                                                   : "content folder " + options.contentDir + " does not exist");
        return 2;
    }
    eng::CommandLine::SetCurrent(options);
    eng::Input::Install();
    eng::Assets::SetContentDir(options.contentDir);
    RegisterModules();
    ScopedSession session;
    RegisterScenes();
    // The portrait reference, so the camera sees what a phone sees.
    eng::Screen::SetSize(1080, 1920);
    // Nothing the checker plays may touch the player's saved data.
    char scratch[] = "/tmp/scrubla-check-XXXXXX";
    // mkdtemp writes the unique name over the X's, so `scratch` has to be a writable array and not
    // a pointer to a literal.
    if (!mkdtemp(scratch)) {
        eng::Log::Error("--check-levels: cannot make a scratch data folder under /tmp");
        return 1;
    }
    eng::PlayerPrefs::SetDataDirectory(scratch);
    LevelCheckOptions check;
    // Empty unless --check-file was given.
    check.onlyTemplate = app.checkFile;
    check.findingsFile = app.findingsFile;
    const int code = CheckLevels(stdout, check);
    eng::Engine::Get().Reset();
    ShutdownModules();
    // The store is closed before the folder it lives in is deleted.
    eng::PlayerPrefs::Close();
    // A failed removal ends up in `ec` and leaves the check's exit code as it was.
    std::filesystem::remove_all(scratch, ec);
    SDL_Quit();
    return code;
}

int RunNewLevel(const AppOptions& app) {
    std::error_code ec;
    const std::string& dir = app.engine.contentDir;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) {
        eng::Log::Error(dir.empty() ? eng::ContentDir::NotFoundMessage() : "content folder " + dir + " does not exist");
        return 2;
    }
    eng::Assets::SetContentDir(dir);
    return MakeNewLevel(app.newLevel, app.description);
}

}  // namespace scr
