// SkinReach: how wide each eraser skin visibly clears, measured the way the game erases.
// The main scene's own camera, eraser and erasing controller draw straight strokes, at a
// finger's speed through the pointer path, over a plain cover with a mask; the band left
// erased is read off the cover's mask as the cover's sprite samples it, and a texel counts
// as cleared once the cover keeps less than half of its opacity there. A skin's radius is
// the band's half-width, averaged over eight stroke directions (a square stamp clears a
// wider band on the diagonal than across). The level checker fails a skin whose typed
// detectPointRadius departs from it by more than kReachTolerance.
//     std::string why;
//     for (const scr::SkinReach& s : scr::MeasureSkinReach(why)) ... s.id, s.clears ...
// Traps: it resets the engine before and after (run it between levels, not inside one).
#pragma once

#include <string>
#include <vector>

#include "engine/math/Types.h"

namespace scr {

constexpr float kReachTolerance = 0.10f;  // of the measured radius
// The finger of a person scrubbing: world units a second (about 1000 pixels a second on
// the 1080 x 1920 reference screen).
constexpr float kFingerSpeed = 5.0f;

struct SkinReach {
    std::string id;
    float typed = 0;                  // its detectPointRadius
    float clears = 0;                 // the mean half-width of the band it clears
    float narrowest = 0, widest = 0;  // the band's half-width over the directions
    // True when the typed radius is within the tolerance of what it clears.
    bool Fits() const;
    // "typed 0.25, clears 0.31 (0.30 to 0.33): 19 % smaller than it clears" or "".
    std::string Problem() const;
};

// Every skin of erase/eraser_pool.json in pool order; empty with `why` set when the
// erasing objects or the pool cannot be made.
std::vector<SkinReach> MeasureSkinReach(std::string& why);

// Where a finger moving at `speed` along `path` is at each frame of `dt` seconds, from
// the first point (frame 0) to the last (the final frame, reached exactly).
std::vector<eng::Vec2> FingerSamples(const std::vector<eng::Vec2>& path, float speed, float dt);

}  // namespace scr
