/*
 * Passes on a sub-scene's pool of level templates by two routes. Awake runs on the live component
 * and gives the list, with the scene's name, to the current game controller. PoolOf needs no
 * component: it finds the same field in the template's JSON and loads the asset it names. The type
 * and field strings in the search must therefore match the registered type name and the one in
 * Reflect.
 */
#include "game/SubLevelPoolController.h"

#include "engine/content/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/GameController.h"

namespace scr {

void SubLevelPoolController::Awake() {
    GameController* game = GameController::Current();
    if (!game) return;  // a sub-scene opened on its own (a preview) has nobody to tell
    if (!subLevelPool) {
        eng::Log::Error("SubLevelPoolController on \"", gameObject()->name(), "\": no subLevelPool set");
        return;
    }
    // An object that belongs to no scene reports an empty scene name.
    const eng::Scene* scene = gameObject()->scene();
    game->SetCurrentLevelPrefabs(subLevelPool->levelPrefabs_1, scene ? scene->name() : std::string());
}

namespace {
// Depth-first search: a node's own components are tried before its children, and the first
// subLevelPool that is a string wins. The result points into the document, so it is valid only
// while that document lives.
const nlohmann::json* FindPoolField(const nlohmann::json& node) {
    if (node.is_array()) {
        for (const auto& n : node)
            if (const auto* f = FindPoolField(n)) return f;
        return nullptr;
    }
    if (!node.is_object()) return nullptr;
    if (const auto cs = node.find("components"); cs != node.end() && cs->is_array())
        for (const auto& c : *cs)
            if (c.is_object() && c.value("type", "") == "SubLevelPoolController")
                if (const auto f = c.find("subLevelPool"); f != c.end() && f->is_string()) return &*f;
    if (const auto kids = node.find("children"); kids != node.end()) return FindPoolField(*kids);
    return nullptr;
}
}  // namespace

std::shared_ptr<SubLevelPool> SubLevelPoolController::PoolOf(const eng::Template& subscene) {
    const nlohmann::json* path = FindPoolField(subscene.document());
    // A pool that cannot load says so when the sub-scene itself is built.
    std::string ignored;
    return path ? eng::Assets::Load<SubLevelPool>(path->get<std::string>(), &ignored) : nullptr;
}

void SubLevelPoolController::Reflect(eng::FieldVisitor& f) { f.Field("subLevelPool", subLevelPool); }

}  // namespace scr
