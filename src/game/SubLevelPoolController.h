// SubLevelPoolController: the one component of a level sub-scene. When the sub-scene is
// created it hands its SubLevelPool's template list to the game controller, which is how
// the game learns that the sub-scene it asked for has arrived.
//     content/scenes/LevelSubscene_0.json:
//     [ { "name": "Pool", "components": [ { "type": "SubLevelPoolController",
//                                           "subLevelPool": "levels/pool_0.json" } ] } ]
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "game/LevelCatalogue.h"

namespace scr {

class SubLevelPoolController : public eng::Component {
public:
    std::shared_ptr<SubLevelPool> subLevelPool;

    // The pool the first SubLevelPoolController of a sub-scene's template names, loaded
    // (so its level templates can be prepared before the sub-scene is); null when none.
    static std::shared_ptr<SubLevelPool> PoolOf(const eng::Template& subscene);

    void Awake() override;

    void Reflect(eng::FieldVisitor& f) override;
};

}  // namespace scr
