// FrameView: a borrowed RGBA8 picture (4 bytes a pixel, r g b a in memory order), as the
// frame renderer hands it to the window or the screenshot writer. `bottomUp` says the
// first row is the bottom one (texture space); the presenter and PNG writer flip it.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

struct FrameView {
    const uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    // Which frame this is (0: unknown): the window skips presenting a number it has shown.
    uint64_t number = 0;
    // Texels (in memory rows) that differ from frame `changedFrom` (0: from any): a window
    // still holding that frame uploads only these.
    uint64_t changedFrom = 0;
    int changedX = 0, changedY = 0, changedW = 0, changedH = 0;
    bool valid() const { return rgba && width > 0 && height > 0; }
};

// Writes the picture as a PNG; false (and one error line) on failure.
bool WriteFramePNG(const std::string& path, const FrameView& frame);

}  // namespace eng
