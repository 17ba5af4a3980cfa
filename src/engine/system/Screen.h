// Screen: the size of the game's screen in pixels and its safe area (the part not covered
// by a notch or rounded corners), both set by the platform layer.
//
//     eng::Screen::SetSize(1080, 1920);
//     if (auto insets = eng::ParseSafeAreaInsets("96,0,0,0"))
//     eng::Screen::SetSafeAreaInsets(*insets); eng::Rect safe = eng::Screen::safeArea();   //
//     origin at the bottom left, in pixels
//
// Without insets the safe area is the whole screen. Insets larger than the screen leave an
// empty safe area at the clamped edge, never a negative size.
// The covered bottom is a strip along the bottom edge that something drawn over the game
// holds for the moment (an ad banner): its owner sets it while it shows and 0 when it
// goes, and screens keep their controls above it.
#pragma once

#include <optional>
#include <string>

#include "engine/math/Types.h"

namespace eng {

// Pixels cut off at each edge.
struct SafeAreaInsets {
    int top = 0, bottom = 0, left = 0, right = 0;
    bool operator==(const SafeAreaInsets&) const = default;
};

// The value of --safe-area: "top,bottom,left,right" in whole pixels, each 0..100000.
// nullopt (and the caller's error line) for anything else.
std::optional<SafeAreaInsets> ParseSafeAreaInsets(const std::string& text);

namespace Screen {
int width();
int height();
void SetSize(int width, int height);
void SetSafeAreaInsets(const SafeAreaInsets& insets);
SafeAreaInsets safeAreaInsets();
Rect safeArea();
// Pixels along the bottom edge covered for now (0: none).
void SetCoveredBottom(int pixels);
int coveredBottom();
// Back to the default 540 x 960 with no insets (tests).
void Reset();
}  // namespace Screen

}  // namespace eng
