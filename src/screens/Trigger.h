// Trigger: raises TriggerEvent once, `delay` seconds of game time after its first frame.
// Fires once per creation; deactivating the object before then cancels it for good.
#pragma once

#include "engine/content/SceneEvent.h"
#include "engine/core/Component.h"

namespace scr {

class Trigger : public eng::Component {
public:
    float delay = 0;
    eng::SceneEvent TriggerEvent;

    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Routine Fire();
};

}  // namespace scr
