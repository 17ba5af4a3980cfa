// Rotate: spins its object about the y axis at 100 degrees per second of game time,
// from the Euler angles it had on its first frame. It owns the rotation from then on:
// anything else turning the object is overwritten every frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Types.h"

namespace scr {

class Rotate : public eng::Component {
public:
    static constexpr float kDegreesPerSecond = 100;

    void Start() override;
    void Update() override;

private:
    eng::Vec3 angle{0};
};

}  // namespace scr
