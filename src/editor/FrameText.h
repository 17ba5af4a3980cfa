// FrameText: lines of text drawn straight into a frame copy (RGBA, rows bottom-up) by the
// default font, for the editing layer and the live-reload band. Lines are kept once drawn.
//     scr::FrameText t;
//     t.Draw(rgba, width, height, "saved", 6, 4, 14, {60, 230, 90});   // x, top, pixels, colour
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace scr {

struct Rgb8 {
    uint8_t r, g, b;
};

class FrameText {
public:
    // `yTop` counts pixels from the top of the frame. Returns the line's width.
    int Draw(uint8_t* rgba, int width, int height, const std::string& text, int x, int yTop, int pixels, Rgb8 colour);

private:
    struct Line {
        int w = 0, h = 0;
        std::vector<uint8_t> alpha;
    };
    std::map<std::pair<std::string, int>, Line> lines_;
};

}  // namespace scr
