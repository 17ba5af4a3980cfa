/*
 * Binds each component class to the name templates know it by, and the two catalogue types to the
 * functions that read them from disk, so it has to run before content that uses them is loaded.
 */
#include "game/GameRegistration.h"

#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "game/ConstantManager.h"
#include "game/GameController.h"
#include "game/HintController.h"
#include "game/LevelController.h"
#include "game/SubLevelPoolController.h"
#include "game/TutorialController.h"
#include "game/TutorialLevel.h"
#include "game/TweenPath.h"

namespace scr {

void RegisterGameComponents() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<LevelController>("LevelController");
    ComponentRegistry::Register<SubLevelPoolController>("SubLevelPoolController");
    ComponentRegistry::Register<ConstantManager>("ConstantManager");
    ComponentRegistry::Register<GameController>("GameController");
    ComponentRegistry::Register<HintController>("HintController");
    ComponentRegistry::Register<TutorialController>("TutorialController");
    ComponentRegistry::Register<TutorialLevel>("TutorialLevel");
    ComponentRegistry::Register<TweenPath>("TweenPath");
    // Both loaders pass file and err straight through to LoadFile, which returns null and fills
    // err when the file cannot be read or holds a bad or unknown field.
    eng::Assets::RegisterLoader<LevelIndexData>(
        [](const std::string& file, std::string& err) { return LevelIndexData::LoadFile(file, err); });
    eng::Assets::RegisterLoader<SubLevelPool>(
        [](const std::string& file, std::string& err) { return SubLevelPool::LoadFile(file, err); });
}

}  // namespace scr
