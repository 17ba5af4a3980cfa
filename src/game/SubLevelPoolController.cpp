#include "game/SubLevelPoolController.h"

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
    const eng::Scene* scene = gameObject()->scene();
    game->SetCurrentLevelPrefabs(subLevelPool->levelPrefabs_1, scene ? scene->name() : std::string());
}

void SubLevelPoolController::Reflect(eng::FieldVisitor& f) { f.Field("subLevelPool", subLevelPool); }

}  // namespace scr
