/*
 * Binds the name used in templates to the component class that loads and saves the player record.
 */
#include "game/PlayerRecordRegistration.h"

#include "engine/content/ComponentRegistry.h"
#include "game/SerializeEventHandler.h"

namespace scr {

void RegisterPlayerRecordComponents() {
    eng::ComponentRegistry::Register<SerializeEventHandler>("SerializeEventHandler");
}

}  // namespace scr
