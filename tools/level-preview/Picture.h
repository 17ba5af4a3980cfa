// Picture: a plain RGBA8 image (top row first) and the few operations the level preview
// needs: take the frame renderer's target, cut out a rectangle, scale, paste, label, save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Types.h"

namespace eng {
class RenderTexture;
}

namespace scr::preview {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    Picture() = default;
    Picture(int w, int h, eng::Rgba fill);
    bool empty() const { return rgba.empty(); }
    uint8_t* at(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// The target's pixels, turned top row first.
Picture FromTarget(const eng::RenderTexture& target);
// The part of `p` inside [x, x + w) x [y, y + h), clipped to it.
Picture Crop(const Picture& p, int x, int y, int w, int h);
Picture Scale(const Picture& p, int w, int h);
void Paste(Picture& onto, const Picture& p, int x, int y);
// Writes a line of text with its top-left corner at (x, y).
void Label(Picture& onto, const std::string& utf8, int x, int y, int pixels, eng::Rgba colour);
bool Save(const Picture& p, const std::string& path);

}  // namespace scr::preview
