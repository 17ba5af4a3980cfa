/*
 * Implements the image operations that turn a rendered frame into preview files. A frame enters
 * through FromTarget, is cut and resized into new pictures by Crop and Scale, is composed in place
 * by Paste and Label, and leaves through Save as a PNG. The pixel loops rely on rgba holding
 * exactly width * height * 4 bytes without row padding. An empty picture stands for failure: Scale
 * passes it on and Save reports it.
 */
#include "Picture.h"

#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>

#include "app/TextAlpha.h"
#include "engine/core/Log.h"
#include "engine/gfx/RenderTexture.h"

namespace scr::preview {
namespace {
// Clamps first, then adds 0.5 so the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

Picture::Picture(int w, int h, eng::Rgba fill) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4) {
    const uint8_t c[4] = {Byte(fill.r), Byte(fill.g), Byte(fill.b), Byte(fill.a)};
    for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], c, 4);
}

Picture FromTarget(const eng::RenderTexture& t) {
    Picture p;
    if (t.empty() || t.bytesPerTexel() != 4) return p;
    p.width = t.width();
    p.height = t.height();
    p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
    const size_t row = static_cast<size_t>(p.width) * 4;
    for (int y = 0; y < p.height; ++y)  // texture rows run from the bottom
        std::memcpy(p.rgba.data() + y * row, t.data() + (p.height - 1 - y) * row, row);
    return p;
}

Picture Crop(const Picture& p, int x, int y, int w, int h) {
    // Both corners are clamped, so the result may be smaller than asked: x = -10 with w = 50 keeps
    // columns 0 to 39, a width of 40. A rectangle wholly outside gives an empty picture.
    const int x0 = std::clamp(x, 0, p.width), y0 = std::clamp(y, 0, p.height);
    const int x1 = std::clamp(x + w, 0, p.width), y1 = std::clamp(y + h, 0, p.height);
    Picture out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int r = 0; r < out.height; ++r)
        std::memcpy(out.rgba.data() + static_cast<size_t>(r) * out.width * 4,
                    p.rgba.data() + (static_cast<size_t>(y0 + r) * p.width + x0) * 4,
                    static_cast<size_t>(out.width) * 4);
    return out;
}

Picture Scale(const Picture& p, int w, int h) {
    Picture out;
    if (p.empty() || w < 1 || h < 1) return out;
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<size_t>(w) * h * 4);
    // A stride of 0 tells stb that the rows are tightly packed.
    stbir_resize_uint8(p.rgba.data(), p.width, p.height, 0, out.rgba.data(), w, h, 0, 4);
    return out;
}

void Paste(Picture& onto, const Picture& p, int x, int y) {
    for (int r = 0; r < p.height; ++r) {
        const int ty = y + r;
        // Parts that fall outside the target are dropped, so negative positions are allowed.
        // Pixels inside are replaced, alpha included, without blending.
        if (ty < 0 || ty >= onto.height) continue;
        for (int c = 0; c < p.width; ++c) {
            const int tx = x + c;
            if (tx < 0 || tx >= onto.width) continue;
            std::memcpy(onto.at(tx, ty), p.rgba.data() + (static_cast<size_t>(r) * p.width + c) * 4, 4);
        }
    }
}

void Label(Picture& onto, const std::string& utf8, int x, int y, int pixels, eng::Rgba colour) {
    const TextAlpha t = RenderTextAlpha(utf8, pixels);
    const uint8_t c[3] = {Byte(colour.r), Byte(colour.g), Byte(colour.b)};
    for (int r = 0; r < t.height; ++r)
        for (int col = 0; col < t.width; ++col) {
            const int tx = x + col, ty = y + r;
            if (tx < 0 || ty < 0 || tx >= onto.width || ty >= onto.height) continue;
            const int a = t.alpha[static_cast<size_t>(r) * t.width + col];
            uint8_t* px = onto.at(tx, ty);
            // Blends by glyph coverage: 0 keeps the pixel, 255 gives the full colour, and 128 over
            // a 200 with a colour of 0 gives 200 * 127 / 255 = 99. The target's alpha is left as
            // it was.
            for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>((px[k] * (255 - a) + c[k] * a) / 255);
        }
}

bool Save(const Picture& p, const std::string& path) {
    if (p.empty() || !stbi_write_png(path.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4)) {
        eng::Log::Error("level-preview: cannot write ", path);
        return false;
    }
    return true;
}

}  // namespace scr::preview
