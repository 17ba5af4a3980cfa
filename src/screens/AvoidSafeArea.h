// AvoidSafeArea: makes room for a notch or status strip at the top of the screen, once at
// creation. The unsafe share of the screen height (read once per process) times the root
// canvas height grows the target's height (updateSize) and/or moves it down
// (updatePosition), each by its own ratio.
// With followCoveredBottom the target also rises above whatever covers the bottom of the
// screen for the moment (an ad banner, eng::Screen::coveredBottom), every frame, and comes
// back down when it goes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class RectTransform;
}

namespace scr {

class AvoidSafeArea : public eng::Component {
public:
    eng::Ref<eng::RectTransform> rectTransformCanvas;
    eng::Ref<eng::RectTransform> rectTransformTarget;
    bool updateSize = true;
    float sizeRatio = 1;
    bool updatePosition = false;
    float positionRatio = 1;
    bool followCoveredBottom = false;

    // Fraction of the screen height above the safe area; computed on the first call of the
    // session only (kept in the game context) until ResetCachedRatio.
    static float GetUnsafeAreaRatio();
    static void ResetCachedRatio();

    void Awake() override;
    void Update() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    float restY_ = 0;  // the target's height without the covered strip
    float raisedBy_ = 0;
};

}  // namespace scr
