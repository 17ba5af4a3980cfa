#include "game/LevelController.h"

#include <map>

#include "engine/core/Fields.h"
#include "erase/PointCollection.h"

namespace scr {

void LevelController::Stage::OnCompleted() {
    // Either object may be unset. If both name the same one, it ends up active, because enabling
    // comes last.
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
    return PointsProblem();
}

// A collection registers when its object first wakes, and the registry is emptied at every
// stage's end, so a stage judges the collections that first wake at its start: at the
// instantiation for stage 0, when the stage before swaps its objects for the others. The
// stages are played through on paper, without touching a single object.
std::string LevelController::PointsProblem() const {
    if (!gameObject()) return {};
    const auto collections = gameObject()->GetComponentsInChildren<PointCollection>(true);
    std::map<const eng::GameObject*, bool> changed;  // activeSelf as the stages leave it
    auto awake = [&](const eng::GameObject* go) {
        for (const eng::Transform* t = &go->transform(); t; t = t->parent()) {
            const eng::GameObject* o = t->gameObject();
            const auto it = changed.find(o);
            if (!(it != changed.end() ? it->second : o->activeSelf())) return false;
        }
        return true;
    };
    std::vector<bool> woken(collections.size(), false);
    for (size_t s = 0; s < stages.size(); ++s) {
        if (s > 0) {
            const Stage& before = stages[s - 1];
            if (before.objectDisabled) changed[before.objectDisabled.get()] = false;
            if (before.objectEnabled) changed[before.objectEnabled.get()] = true;
        }
        size_t valid = 0, all = 0;
        for (size_t k = 0; k < collections.size(); ++k) {
            if (woken[k] || !awake(collections[k]->gameObject())) continue;
            woken[k] = true;
            all += collections[k]->points->size();
            if (collections[k]->valid) valid += collections[k]->points->size();
        }
        const std::string stage = "stages[" + std::to_string(s) + "]";
        if (valid == 0) return stage + ": no valid point wakes with it, so any stroke would win it";
        if (all > kMaxStagePoints)
            return stage + ": " + std::to_string(all) + " points, more than the " + std::to_string(kMaxStagePoints) +
                   " a stage may hold";
    }
    return {};
}

void LevelController::Reflect(eng::FieldVisitor& f) {
    f.Field("description", description);
    f.Field("designId", designId);
    f.Field("stages", stages);
}

}  // namespace scr
