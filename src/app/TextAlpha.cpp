/*
 * Rasterises one string in white with SDL_ttf and keeps just the alpha byte of each pixel; a
 * missing font or a failed render gives the same empty result as empty text.
 */
#include "app/TextAlpha.h"

#include <SDL_ttf.h>

#include "engine/ui/Font.h"

namespace scr {

TextAlpha RenderTextAlpha(const std::string& utf8, int pixels) {
    TextAlpha t;
    if (utf8.empty()) return t;
    auto font = eng::Font::Default();
    TTF_Font* f = font ? font->AtSize(pixels) : nullptr;
    SDL_Surface* s = f ? TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
    if (!s) return t;
    t.width = s->w;
    t.height = s->h;
    t.alpha.resize(static_cast<size_t>(t.width) * t.height);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, in bytes, since SDL may pad a row beyond its w pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            t.alpha[static_cast<size_t>(y) * t.width + x] = static_cast<uint8_t>(row[x] >> 24);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return t;
}

}  // namespace scr
