// CameraSetup: picks how much of the picture the game camera shows from the screen's
// aspect ratio, once at creation. Between the narrowest ratio (minCameraRatio, showing
// maxCameraOrthoSize) and the widest (maxCameraRatio, minCameraOrthoSize) the
// orthographic size follows the aspect linearly; outside that range it keeps going
// (no clamping), so very narrow screens see more and very wide ones less.
// A third ratio, wider still (tabletCameraRatio, a tablet's 3:4), may bend the line: past
// maxCameraRatio the size then follows a second line, from minCameraOrthoSize there to
// tabletCameraOrthoSize at the tablet's ratio (and on beyond it). A screen that is short
// for its width needs more picture height around the HUD, not less: the first line alone
// would zoom a 3:4 screen in until the picture no longer fits.
// With followCoveredBottom, a strip that covers the bottom of the screen (an ad banner,
// eng::Screen::coveredBottom) is left out: the picture is fitted to the screen above it.
// The camera must not move while a level is played (the erasing engine reads its matrix
// at each level start), so it takes a new strip only when RefitForCoveredBottom is
// called, which the HUD does under its cover between levels.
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
    eng::Vec2 tabletCameraRatio{0, 0};  // unset (0 : 0): no bend
    float tabletCameraOrthoSize = 0;
    bool followCoveredBottom = false;
    float match = 0;

    void Awake() override;
    void Execute();
    void Execute(eng::Vec2 minRatio, float maxOrthoSize, eng::Vec2 maxRatio, float minOrthoSize);
    // Fits again every camera whose covered strip has changed since its last fit.
    static void RefitForCoveredBottom();
    int fittedBottom() const { return fittedBottom_; }

    void Reflect(eng::FieldVisitor& f) override;

private:
    float restY_ = 0;
    int fittedBottom_ = 0;
};

}  // namespace scr
