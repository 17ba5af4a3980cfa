#include "engine/system/Screen.h"

#include <algorithm>
#include <charconv>

namespace eng {
namespace {
// Portrait 540 x 960 until the platform layer says otherwise.
constexpr int kDefaultWidth = 540, kDefaultHeight = 960;
int gWidth = kDefaultWidth;
int gHeight = kDefaultHeight;
SafeAreaInsets gInsets;
int gCoveredBottom = 0;
}  // namespace

std::optional<SafeAreaInsets> ParseSafeAreaInsets(const std::string& text) {
    int values[4];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        // from_chars would accept a minus sign, hence the digit test.
        if (p == end || *p < '0' || *p > '9') return std::nullopt;  // no signs, no blanks
        auto res = std::from_chars(p, end, values[i]);
        if (res.ec != std::errc() || values[i] > 100000) return std::nullopt;
        p = res.ptr;
        if (i < 3) {
            // "1,2,3" fails here: the text ends where the third comma should be.
            if (p == end || *p != ',') return std::nullopt;
            ++p;
        }
    }
    // Anything after the fourth number rejects the whole text.
    if (p != end) return std::nullopt;
    return SafeAreaInsets{values[0], values[1], values[2], values[3]};
}

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }

void Screen::SetSize(int width, int height) {
    // Negative sizes become 0.
    gWidth = std::max(0, width);
    gHeight = std::max(0, height);
}

void Screen::SetSafeAreaInsets(const SafeAreaInsets& insets) { gInsets = insets; }
SafeAreaInsets Screen::safeAreaInsets() { return gInsets; }

Rect Screen::safeArea() {
    int left = std::min(gInsets.left, gWidth);
    int bottom = std::min(gInsets.bottom, gHeight);
    int w = std::max(0, gWidth - left - gInsets.right);
    int h = std::max(0, gHeight - bottom - gInsets.top);
    return Rect{static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(w), static_cast<float>(h)};
}

void Screen::SetCoveredBottom(int pixels) { gCoveredBottom = std::max(0, pixels); }
int Screen::coveredBottom() { return gCoveredBottom; }

void Screen::Reset() {
    gWidth = kDefaultWidth;
    gHeight = kDefaultHeight;
    gInsets = {};
    gCoveredBottom = 0;
}

}  // namespace eng
