// Template: a JSON document describing a tree of game objects, instantiated into fresh
// objects (level templates, sub-scenes, scene files).
//
// Document: one object node, or an array of root nodes (a scene file). A node:
//     { "name": "Level_3", "active": true,
//       "transform": { "position": [0, 1.5, 0], "rotation": [0, 0, 45], "scale": [1, 1, 1] },
//       "components": [ { "type": "SpriteRenderer", "enabled": true, "sprite": "art/cat.png",
//                         "color": "#ffffffff", "target": "Level_3/Cat" } ],
//       "children": [ { "name": "Cat", ... } ] }
// "rotation" is Euler degrees (a single number is the on-screen z angle); "scale" may be
// a single number. Component types come from the ComponentRegistry and their fields are
// read by JsonFieldReader through Reflect (see there for value forms).
// Object references are paths of names from a root of the same document, root name
// included: "Level_3/Cat/Tail" (the first child of that name wins, so give objects a
// reference points at distinct names). They are resolved once every object exists.
//
// Includes: a node may pull in the one root of another template file in its place, so a
// scene is put together from parts (HUD, dialogs):
//     { "name": "Hud", "include": "ui/hud.json", "transform": { "position": [0, 0, 0] }, "active": false }
// Only name, active and transform may stand beside "include". The included root takes
// the node's name (else keeps its own), its active flag, and the transform keys the node
// gives (the others stay as the included file sets them). Paths: every file resolves its
// own paths from its own roots, under the names it gives them, so a path written inside
// ui/hud.json ("HudRoot/Sound", with HudRoot its root's own name) works the same however
// and however often the file is included, and never reaches outside the file. The
// including file names objects inside by the full path through the include's name
// ("Canvas/Hud/Sound"). Includes nest up to 8 files deep; a file that includes itself,
// directly or further down, is one error naming the chain of files. Errors inside an
// included file name it and the files that include it.
//
// Instantiation stages the whole tree first; if anything is wrong (unknown component
// type, a bad value, a path that leads nowhere, an asset that cannot load) one error line
// names the file, the object path and the field, every staged object is discarded and
// nothing is created. Components wake (Awake/OnEnable) only after the tree is complete.
//
//     auto tpl = eng::Assets::Load<eng::Template>("levels/level_3.json");
//     eng::GameObject* level = tpl ? tpl->Instantiate(&holder->transform()) : nullptr;
// Scenes can be data:  eng::RegisterTemplateScene("erase-sandbox", "scenes/erase_sandbox.json");
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace eng {

class GameObject;
class Scene;
class Transform;

class Template {
public:
    // Null (and one error line naming `file`) when the text is not JSON.
    static std::shared_ptr<Template> Parse(const std::string& text, const std::string& file);
    static std::shared_ptr<Template> FromJson(nlohmann::json doc, const std::string& file);
    // Reads a file by its full path.
    static std::shared_ptr<Template> LoadFile(const std::string& path);

    const std::string& file() const { return file_; }
    const nlohmann::json& document() const { return doc_; }

    // A document with exactly one root: its new root object, placed under `parent` (or at
    // the root of `scene`, the active scene when both are null). Null on any error.
    GameObject* Instantiate(Transform* parent = nullptr, Scene* scene = nullptr) const;
    // Every root of the document into `scene`. False on any error (then nothing is made).
    bool InstantiateAll(Scene* scene, std::vector<GameObject*>* roots = nullptr) const;
    // Loads the assets the objects would use (art decoded, meshes built) without making
    // any object, and hands them back: while the caller holds them, Instantiate finds them
    // in the asset cache instead of loading them again. Pictures and sprites are read on
    // the worker thread (Assets::LoadInBackground): what is handed back for them holds
    // them once they arrive, and an Instantiate before that waits for them.
    std::vector<std::shared_ptr<void>> LoadAssets() const;

private:
    std::string file_;
    nlohmann::json doc_;
};

// Registers scene `sceneName` whose objects are those of the template at `contentPath`
// (read when the scene loads, so content edits need no rebuild). Returns its build index.
int RegisterTemplateScene(const std::string& sceneName, const std::string& contentPath);
// The template a registered template scene is built from, through the asset cache: held
// ahead of the scene's load, the load finds it parsed. Null (err says why) for other
// scenes and for files that do not parse.
std::shared_ptr<Template> SceneTemplate(const std::string& sceneName, std::string* err = nullptr);

}  // namespace eng
