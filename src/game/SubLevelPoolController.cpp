#include "game/SubLevelPoolController.h"

#include "engine/core/Fields.h"

namespace scr {

void SubLevelPoolController::Reflect(eng::FieldVisitor& f) { f.Field("subLevelPool", subLevelPool); }

}  // namespace scr
