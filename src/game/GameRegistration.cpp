#include "game/GameRegistration.h"

#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "game/ConstantManager.h"
#include "game/LevelController.h"
#include "game/SubLevelPoolController.h"

namespace scr {

void RegisterGameComponents() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<LevelController>("LevelController");
    ComponentRegistry::Register<SubLevelPoolController>("SubLevelPoolController");
    ComponentRegistry::Register<ConstantManager>("ConstantManager");
    eng::Assets::RegisterLoader<LevelIndexData>(
        [](const std::string& file, std::string& err) { return LevelIndexData::LoadFile(file, err); });
    eng::Assets::RegisterLoader<SubLevelPool>(
        [](const std::string& file, std::string& err) { return SubLevelPool::LoadFile(file, err); });
}

}  // namespace scr
