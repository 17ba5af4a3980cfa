// PointCollection: one list of detection points on an object of a level picture.
//
// In a level template:
//     { "type": "PointCollection", "valid": true, "isStatic": true,
//       "points": [[0.1, 0.2], [0.3, -0.4]] }          // the object's local coordinates
// When its object first wakes it registers with PointDetectManager::Current(). A static
// collection has its points turned into world positions once, in place, at that moment,
// so its object must not move afterwards; a non-static one is placed at every test.
// Traps: keep the collections of later stages inactive until their stage starts (every
// registered group is judged), and never edit `points` after registration. A collection
// of more than kMaxStagePoints points is refused when its template is read.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Types.h"

namespace scr {

// The most detection points a stage may hold, valid and invalid together (the shipped
// levels hold a few dozen); one collection may not hold more either.
inline constexpr size_t kMaxStagePoints = 1000;

class PointCollection : public eng::Component {
public:
    bool isStatic = true;
    bool valid = true;
    // Shared with the registry's group, which may outlive this component.
    std::shared_ptr<std::vector<eng::Vec2>> points = std::make_shared<std::vector<eng::Vec2>>();

    void Awake() override;
    void Reflect(eng::FieldVisitor& f) override;
};

}  // namespace scr
