/*
 * Renders a line of text once through SDL_ttf in white, keeps just its alpha, and blends that
 * alpha in the asked colour into an RGBA frame. Kept lines are keyed by text and pixel size, so
 * one entry serves any colour and any place.
 */
#include "editor/FrameText.h"

#include <SDL_ttf.h>

#include "engine/ui/Font.h"

namespace scr {

int FrameText::Draw(uint8_t* rgba, int width, int height, const std::string& text, int x, int yTop, int pixels,
                    Rgb8 colour) {
    if (text.empty()) return 0;
    auto it = lines_.find({text, pixels});
    if (it == lines_.end()) {
        // The store is bounded by emptying it whole, before the new line goes in, so the reference
        // taken below points at an entry that is still there.
        if (lines_.size() > 400) lines_.clear();
        Line l;
        auto font = eng::Font::Default();
        TTF_Font* f = font ? font->AtSize(pixels) : nullptr;
        if (SDL_Surface* s = f ? TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr) {
            l.w = s->w;
            l.h = s->h;
            l.alpha.resize(size_t(l.w) * size_t(l.h));
            SDL_LockSurface(s);
            for (int y = 0; y < s->h; ++y) {
                const auto* row =
                    reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
                for (int xx = 0; xx < s->w; ++xx)
                    l.alpha[size_t(y) * size_t(l.w) + size_t(xx)] = uint8_t(row[xx] >> 24);
            }
            SDL_UnlockSurface(s);
            SDL_FreeSurface(s);
        }
        it = lines_.emplace(std::make_pair(text, pixels), std::move(l)).first;
    }
    const Line& l = it->second;
    const uint8_t c[3] = {colour.r, colour.g, colour.b};
    for (int y = 0; y < l.h; ++y) {
        // Row 0 is the bottom one: with height 100 and yTop 4 the first text row lands on row 95.
        const int row = height - 1 - (yTop + y);
        if (row < 0 || row >= height) continue;
        for (int xx = 0; xx < l.w; ++xx) {
            const int px = x + xx, a = l.alpha[size_t(y) * size_t(l.w) + size_t(xx)];
            if (px < 0 || px >= width || a == 0) continue;
            uint8_t* p = rgba + (size_t(row) * size_t(width) + size_t(px)) * 4;
            for (int k = 0; k < 3; ++k) p[k] = uint8_t((p[k] * (255 - a) + c[k] * a) / 255);
        }
    }
    return l.w;
}

}  // namespace scr
