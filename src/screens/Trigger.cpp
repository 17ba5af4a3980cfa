/*
 * Starts a coroutine with the component that waits out `delay` and then raises the scene event.
 */
#include "screens/Trigger.h"

#include "engine/core/Fields.h"

namespace scr {

void Trigger::Start() { StartCoroutine(Fire()); }

eng::Routine Trigger::Fire() {
    co_await eng::WaitForSeconds{delay};
    TriggerEvent.Raise();
}

void Trigger::Reflect(eng::FieldVisitor& f) {
    f.Field("delay", delay);
    f.Field("TriggerEvent", TriggerEvent.calls);
}

}  // namespace scr
