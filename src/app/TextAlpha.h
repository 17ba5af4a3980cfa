// TextAlpha: a line of text drawn by the default font into a coverage mask, for the
// tools' own labels (the frame-rate label, the level contact sheet), which draw straight
// into pictures rather than through a canvas.
//     scr::TextAlpha t = scr::RenderTextAlpha("60.0 fps", 18);   // t.alpha: t.width x t.height
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scr {

struct TextAlpha {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;  // top row first
    bool empty() const { return alpha.empty(); }
};

// Empty when no font can be opened or the text is empty.
TextAlpha RenderTextAlpha(const std::string& utf8, int pixels);

}  // namespace scr
