// CameraSetup: picks how much of the picture the game camera shows from the screen's
// aspect ratio, once at creation. Between the narrowest ratio (minCameraRatio, showing
// maxCameraOrthoSize) and the widest (maxCameraRatio, minCameraOrthoSize) the
// orthographic size follows the aspect linearly; outside that range it keeps going
// (no clamping), so very narrow screens see more and very wide ones less.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Types.h"

namespace scr {

class CameraSetup : public eng::Component {
public:
    eng::Vec2 minCameraRatio{9, 21};
    float maxCameraOrthoSize = 35;
    eng::Vec2 maxCameraRatio{3, 4};
    float minCameraOrthoSize = 25;
    float match = 0;

    void Awake() override { Execute(); }
    void Execute();
    void Execute(eng::Vec2 minRatio, float maxOrthoSize, eng::Vec2 maxRatio, float minOrthoSize);

    void Reflect(eng::FieldVisitor& f) override;
};

}  // namespace scr
