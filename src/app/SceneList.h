// The game's scenes and template components, registered in one place.
//
// Scenes are listed in build order; index 0 is where the game starts when no --scene is
// given. Add a scene with one line in RegisterScenes (SceneList.cpp):
//     eng::SceneManager::Register("gfx-demo", gfx::BuildDemoScene);            // built in code
//     eng::RegisterTemplateScene("erase-sandbox", "scenes/erase_sandbox.json"); // from content
// Scene files need no code at all: content/scenes/NAME.json is the scene NAME (a
// template document, see engine/content/Template.h), listed after the scenes above.
// Components that templates name are registered by each module's own init function,
// called from RegisterModules.
#pragma once

namespace scr {
// The game itself (content/scenes/main.json), build index 0.
inline constexpr const char* kMainScene = "main";
// Module start-up: built-in shaders, asset loaders, template component types.
void RegisterModules();
// Its pair, after the last frame and Engine::Reset: what the modules installed for the
// run (the UI's toast handler) is taken back; the registrations stay.
void ShutdownModules();
// Needs the content folder set (Assets::SetContentDir) for the scene files.
void RegisterScenes();
}  // namespace scr
