#include "screens/CameraSetup.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"

namespace scr {

void CameraSetup::Reflect(eng::FieldVisitor& f) {
    f.Field("minCameraRatio", minCameraRatio);
    f.Field("maxCameraOrthoSize", maxCameraOrthoSize);
    f.Field("maxCameraRatio", maxCameraRatio);
    f.Field("minCameraOrthoSize", minCameraOrthoSize);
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
    const float aspect = camera->aspect();
    match = 1 - (aspect - rMin) / (rMax - rMin);
    camera->orthographicSize = (maxOrthoSize - minOrthoSize) * match + minOrthoSize;
}

}  // namespace scr
