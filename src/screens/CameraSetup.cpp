/*
 * Fits an orthographic camera's size to the screen's aspect ratio, interpolating between two
 * configured ratios with an optional second slope for wider screens. Awake records the camera's
 * resting height and does the first fit. RefitForCoveredBottom repeats it for cameras whose
 * covered bottom strip has changed.
 */
#include "screens/CameraSetup.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/system/Screen.h"

namespace scr {

void CameraSetup::Reflect(eng::FieldVisitor& f) {
    f.Field("minCameraRatio", minCameraRatio);
    f.Field("maxCameraOrthoSize", maxCameraOrthoSize);
    f.Field("maxCameraRatio", maxCameraRatio);
    f.Field("minCameraOrthoSize", minCameraOrthoSize);
    f.Field("tabletCameraRatio", tabletCameraRatio);
    f.Field("tabletCameraOrthoSize", tabletCameraOrthoSize);
    f.Field("followCoveredBottom", followCoveredBottom);
}

void CameraSetup::Awake() {
    // Read before the first Execute moves the camera, so every refit starts from the same height
    // and shifts do not add up.
    if (auto* camera = gameObject()->GetComponent<eng::Camera>()) restY_ = camera->transform().localPosition().y;
    Execute();
}

void CameraSetup::Execute() { Execute(minCameraRatio, maxCameraOrthoSize, maxCameraRatio, minCameraOrthoSize); }

void CameraSetup::Execute(eng::Vec2 minRatio, float maxOrthoSize, eng::Vec2 maxRatio, float minOrthoSize) {
    auto* camera = gameObject()->GetComponent<eng::Camera>();
    if (!camera) {
        eng::Log::Warning("CameraSetup on '", gameObject()->name(), "' has no camera beside it");
        return;
    }
    const float rMin = minRatio.x / minRatio.y;
    const float rMax = maxRatio.x / maxRatio.y;
    if (!(rMax != rMin) || minRatio.y == 0 || maxRatio.y == 0) {
        // Equal or empty ratios leave no range to follow; keep the camera as it is.
        eng::Log::Warning("CameraSetup on '", gameObject()->name(), "' has no usable ratio range");
        return;
    }
    // A covered strip at the bottom: the picture is fitted to the screen above it, as if
    // that were the whole screen, and the view moved down by the strip.
    const float height = static_cast<float>(eng::Screen::height());
    // Capped at half the screen, so the shown share stays at 0.5 or more and the divisions below
    // are well defined.
    fittedBottom_ =
        followCoveredBottom && height > 0 ? std::min(eng::Screen::coveredBottom(), eng::Screen::height() / 2) : 0;
    const float shown = fittedBottom_ > 0 ? (height - static_cast<float>(fittedBottom_)) / height : 1.0f;
    const float aspect = camera->aspect() / shown;
    // 1 at the minimum ratio and 0 at the maximum, not clamped outside them. With ratios 0.5 and
    // 0.75, sizes 10 and 8 and aspect 0.6, match is 0.6 and the size 9.2.
    match = 1 - (aspect - rMin) / (rMax - rMin);
    float size = (maxOrthoSize - minOrthoSize) * match + minOrthoSize;
    if (tabletCameraRatio.y != 0 && aspect > rMax) {
        const float rTablet = tabletCameraRatio.x / tabletCameraRatio.y;
        // From rMax on, the size runs from minOrthoSize towards tabletCameraOrthoSize, which it
        // reaches at rTablet, and continues on that line beyond.
        if (rTablet > rMax)  // a bend must lie past the widest ratio
            size = minOrthoSize + (tabletCameraOrthoSize - minOrthoSize) * (aspect - rMax) / (rTablet - rMax);
    }
    // The size was fitted to the uncovered part, so it is scaled up to the full screen: 9 with 0.9
    // shown becomes 10.
    camera->orthographicSize = size / shown;
    eng::Vec3 p = camera->transform().localPosition();
    // Moves down by half the strip: at size 10 with 0.9 shown the strip is 2 units high and the
    // camera drops 1, which centres the resting height in the uncovered part.
    p.y = restY_ - (1 - shown) * camera->orthographicSize;
    camera->transform().SetLocalPosition(p);
}

// The comparison uses the same cap as Execute, so cameras already fitted to this strip are
// skipped. A refit uses the component's own fields, not values once passed to the other Execute.
void CameraSetup::RefitForCoveredBottom() {
    for (CameraSetup* setup : eng::Engine::Get().FindObjectsOfType<CameraSetup>(false))
        if (setup->followCoveredBottom &&
            setup->fittedBottom_ != std::min(eng::Screen::coveredBottom(), eng::Screen::height() / 2))
            setup->Execute();
}

}  // namespace scr
