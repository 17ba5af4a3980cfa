/*
 * Turns the points of a static collection into world positions when its object wakes, then
 * registers the shared list with the scene's PointDetectManager; a non-static list is handed over
 * in local coordinates.
 */
#include "erase/PointCollection.h"

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "erase/PointDetectManager.h"

namespace scr {

void PointCollection::Awake() {
    if (isStatic) {
        const eng::Mat4& m = transform().localToWorldMatrix();
        for (eng::Vec2& p : *points) {
            // The fourth component 1 makes the matrix's translation count; z is dropped because
            // erasing is judged in the plane.
            const eng::Vec4 w = m * eng::Vec4(p.x, p.y, 0, 1);
            p = eng::Vec2(w.x, w.y);
        }
    }
    PointDetectManager* manager = PointDetectManager::Current();
    if (!manager) {
        // The scene is malformed; the points would silently never be judged otherwise.
        eng::Log::Error("PointCollection on \"", gameObject()->name(), "\": no PointDetectManager in the scene");
        return;
    }
    manager->AddPoint(points, &transform(), valid, isStatic);
}

void PointCollection::Reflect(eng::FieldVisitor& f) {
    f.Field("isStatic", isStatic);
    f.Field("valid", valid);
    f.Field("points", *points);
    // Checked after the list is read: 1000 points pass, 1001 are refused.
    if (points->size() > kMaxStagePoints)
        f.Reject("points", std::to_string(points->size()) + " points, more than the " +
                               std::to_string(kMaxStagePoints) + " a stage may hold");
}

}  // namespace scr
