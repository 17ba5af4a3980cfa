#include "screens/Rotate.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace scr {

void Rotate::Start() { angle = transform().eulerAngles(); }

void Rotate::Update() {
    // The angle is kept here rather than read back, so Euler round trips cannot flip it.
    angle.y += kDegreesPerSecond * eng::Time::deltaTime;
    transform().SetEulerAngles(angle);
}

}  // namespace scr
