// GameArea: where the game's picture sits inside a window, and how window coordinates
// become game screen pixels.
//
// The game draws portrait pictures between a narrowest and a widest aspect ratio
// (9:21 .. 3:4 width:height). A window outside that range shows the picture centred,
// with bars on the sides (too wide) or above and below (too tall); inside the range the
// picture fills the window. Window coordinates from SDL are points with a top-left
// origin; on HiDPI screens the drawable has more pixels than the window has points.
// ToGame gives game screen pixels with a bottom-left origin (see Input.h).
#pragma once

#include "engine/math/Types.h"

namespace eng {

struct GameArea {
    // Window size in points and drawable size in pixels.
    int windowW = 540, windowH = 960;
    int drawableW = 540, drawableH = 960;
    // Picture rectangle inside the drawable, in pixels, top-left origin.
    int x = 0, y = 0, w = 540, h = 960;

    static constexpr float kMinAspect = 9.0f / 21.0f;
    static constexpr float kMaxAspect = 3.0f / 4.0f;

    static GameArea Fit(int windowW, int windowH, int drawableW, int drawableH, float minAspect = kMinAspect,
                        float maxAspect = kMaxAspect);

    // Window point (top-left origin) → game pixel (bottom-left origin).
    Vec2 ToGame(float windowX, float windowY) const;
    // Normalised touch coordinates (0..1 over the window, top-left origin) → game pixel.
    Vec2 NormalizedToGame(float nx, float ny) const { return ToGame(nx * windowW, ny * windowH); }
    bool Contains(Vec2 game) const { return game.x >= 0 && game.y >= 0 && game.x < w && game.y < h; }
};

}  // namespace eng
