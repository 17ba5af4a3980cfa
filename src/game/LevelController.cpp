#include "game/LevelController.h"

#include "engine/core/Fields.h"

namespace scr {

void LevelController::Stage::OnCompleted() {
    if (objectDisabled) objectDisabled->SetActive(false);
    if (objectEnabled) objectEnabled->SetActive(true);
}

void LevelController::Stage::Reflect(eng::FieldVisitor& f) {
    f.Field("rendererMasks", rendererMasks);
    f.Field("hintMasks", hintMasks);
    f.Field("objectDisabled", objectDisabled);
    f.Field("objectEnabled", objectEnabled);
    f.Field("trick", trick);
}

std::string LevelController::Problem() const {
    if (stages.empty()) return "it has no stage";
    for (size_t i = 0; i < stages.size(); ++i) {
        if (stages[i].rendererMasks.empty()) return "stage " + std::to_string(i) + " names no erasable layer";
        for (const auto& m : stages[i].rendererMasks)
            if (!m) return "stage " + std::to_string(i) + " names a layer that does not exist";
    }
    return {};
}

void LevelController::Reflect(eng::FieldVisitor& f) {
    f.Field("description", description);
    f.Field("designId", designId);
    f.Field("stages", stages);
}

}  // namespace scr
