// Segment: the stretch the eraser covered in one movement, for distance tests.
//
//     Segment s = Segment::Make(start, end);
//     if (s.GetDistance(p) < radius) ...
// A zero-length segment measures the distance to its start (no division happens).
#pragma once

#include "engine/math/Types.h"

namespace scr {

struct Segment {
    eng::Vec2 start{0};
    eng::Vec2 end{0};
    eng::Vec2 delta{0};
    float deltaMagnitudeSquare = 0;

    static Segment Make(eng::Vec2 start, eng::Vec2 end) {
        Segment s;
        s.start = start;
        s.end = end;
        s.delta = end - start;
        s.deltaMagnitudeSquare = glm::dot(s.delta, s.delta);
        return s;
    }

    float GetDistance(eng::Vec2 p) const {
        const eng::Vec2 v = p - start;
        const float dot = glm::dot(v, delta);
        if (dot <= 0) return glm::length(v);
        if (dot > deltaMagnitudeSquare) return glm::length(p - end);
        return glm::length(v - delta * (dot / deltaMagnitudeSquare));
    }
};

}  // namespace scr
