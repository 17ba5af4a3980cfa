/*
 * Fits the picture into the drawable and maps window points into it.
 */
#include "engine/platform/GameArea.h"

#include <cmath>

namespace eng {

GameArea GameArea::Fit(int windowW, int windowH, int drawableW, int drawableH, float minAspect, float maxAspect) {
    GameArea a;
    a.windowW = std::max(1, windowW);
    a.windowH = std::max(1, windowH);
    a.drawableW = std::max(1, drawableW);
    a.drawableH = std::max(1, drawableH);
    a.w = a.drawableW;
    a.h = a.drawableH;
    // A 1000x960 drawable has aspect 1.04, above 0.75, so w becomes 720 and x is (1000 - 720) / 2
    // = 140.
    const float aspect = static_cast<float>(a.drawableW) / static_cast<float>(a.drawableH);
    if (aspect > maxAspect)
        a.w = std::max(1, static_cast<int>(std::lround(a.drawableH * maxAspect)));
    else if (aspect < minAspect)
        a.h = std::max(1, static_cast<int>(std::lround(a.drawableW / minAspect)));
    a.x = (a.drawableW - a.w) / 2;
    a.y = (a.drawableH - a.h) / 2;
    return a;
}

// Scales points to drawable pixels, removes the bar offset, then flips y. Results on the bars fall
// outside the picture, and Contains() tells them apart.
Vec2 GameArea::ToGame(float windowX, float windowY) const {
    const float px = windowX * static_cast<float>(drawableW) / static_cast<float>(windowW) - static_cast<float>(x);
    const float py = windowY * static_cast<float>(drawableH) / static_cast<float>(windowH) - static_cast<float>(y);
    return {px, static_cast<float>(h) - py};
}

}  // namespace eng
