/*
 * Registers SerializeEventHandler with the component registry; the string is the name templates
 * must use.
 */
#include "player/PlayerRecordRegistration.h"

#include "engine/content/ComponentRegistry.h"
#include "player/SerializeEventHandler.h"

namespace scr {

void RegisterPlayerRecordComponents() {
    eng::ComponentRegistry::Register<SerializeEventHandler>("SerializeEventHandler");
}

}  // namespace scr
