// PointDetectManager: the scene's registry of detection points, and PointGroup, one
// registered list.
//
// PointCollection components register their lists here when their objects wake. The
// erasing controller then tests every press (CheckCircle) and every eraser movement
// (CheckLine), reads the outcome at release (GetResults) and undoes (ResetPoints) or
// forgets (Clear) the points:
//     auto* pdm = scr::PointDetectManager::Current();      // null when the scene has none
//     pdm->CheckLine(a, b, radius);
//     int remaining = 0, removedInvalid = 0;  pdm->GetResults(remaining, removedInvalid);
// Traps:
// - Comparisons are strict: a point exactly `radius` away is not erased.
// - Every registered group counts in GetResults, also groups the tests skip (invalid ones
//   in hint mode, groups whose object is gone), so keep later stages' collections inactive
//   until their stage begins.
// - The registry is never created on demand; the game scene must hold one.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Types.h"

namespace scr {

class PointGroup {
public:
    // The collection's own list (shared with it, not copied).
    std::shared_ptr<std::vector<eng::Vec2>> points;
    std::vector<bool> removedData;
    eng::Ref<eng::Transform> transform;
    int remainingCount = 0;
    bool valid = true;
    bool isStatic = true;

    // Number of points as registered (the list itself must not change afterwards).
    int PointCount() const { return static_cast<int>(removedData.size()); }
};

class PointDetectManager : public eng::Component {
public:
    std::vector<PointGroup> pointGroups;
    bool invalidPointsDisabled = false;

    // The session's registry: searched in the loaded scenes when unset or destroyed (kept
    // in the game context).
    static PointDetectManager* Current();

    void AddPoint(std::shared_ptr<std::vector<eng::Vec2>> points, eng::Transform* transform, bool valid, bool isStatic);
    void CheckCircle(eng::Vec2 position, float radius);
    void CheckLine(eng::Vec2 start, eng::Vec2 end, float radius);
    void GetResults(int& remainingValidPointCount, int& removedInvalidPointCount) const;
    // World positions of the valid (or invalid) points the tests erased since the last
    // reset, where they are now; groups whose object is gone are left out.
    std::vector<eng::Vec2> ErasedPoints(bool valid) const;
    void ResetPoints();
    void Clear();
    void DisableInvalidPoints(bool flag) { invalidPointsDisabled = flag; }

    void Reflect(eng::FieldVisitor& f) override;

private:
    // Runs `isHit(worldPosition)` on every point the tests may touch and removes the hits.
    template <class Hit>
    void Check(const Hit& isHit);
};

}  // namespace scr
