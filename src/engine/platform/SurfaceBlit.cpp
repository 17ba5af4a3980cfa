/*
 * Copies RGBA frames into an SDL surface on the CPU, picking the nearest frame texel for each
 * surface pixel. BlitFrame and BlitFrameRows only choose a rectangle and pass it on to
 * BlitFrameRect, which clips it, maps surface columns and rows back to the frame, and hands each
 * row to PackRow or to SDL's converter. Nothing is kept between calls. FillBars is separate: it
 * paints around the destination and leaves the picture area alone.
 */
#include "engine/platform/SurfaceBlit.h"

#include <algorithm>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {
namespace {

SDL_Rect Clip(const SDL_Rect& r, const SDL_Surface* s) {
    SDL_Rect whole{0, 0, s->w, s->h}, out{0, 0, 0, 0};
    if (!SDL_IntersectRect(&r, &whole, &out)) return {0, 0, 0, 0};
    return out;
}

// One surface row from `n` RGBA pixels; the window shows the picture opaque.
void PackRow(const uint8_t* rgba, int n, const SDL_PixelFormat& fmt, Uint32* out) {
    // The shifts place whole 8-bit channels, so the target must have four bytes a pixel and no
    // channel loss; BlitFrameRect checks that before calling.
    const Uint32 rs = fmt.Rshift, gs = fmt.Gshift, bs = fmt.Bshift;
    const Uint32 alpha = fmt.Amask;
    int i = 0;
#if defined(__SSE2__)
    // The usual X surface holds blue in the low byte (red and blue trade places) or the
    // bytes as they are: four texels a step.
    const bool swapped = rs == 16 && gs == 8 && bs == 0, same = rs == 0 && gs == 8 && bs == 16;
    if (swapped || same) {
        const __m128i a = _mm_set1_epi32(int(alpha)), ag = _mm_set1_epi32(int(0xFF00FF00u));
        const __m128i low = _mm_set1_epi32(0xFF);
        for (; i + 4 <= n; i += 4) {
            __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + size_t(i) * 4));
            // Drops the frame's own alpha, so that only the surface's alpha bits are set below.
            p = _mm_and_si128(p, _mm_set1_epi32(0x00FFFFFF));
            // Bytes 11 22 33 load as 0x332211: green stays as 0x2200, blue moves down to 0x33 and
            // red up to 0x110000, giving 0x112233.
            if (swapped)
                p = _mm_or_si128(_mm_and_si128(p, ag), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low),
                                                                    _mm_slli_epi32(_mm_and_si128(p, low), 16)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(p, a));
        }
    }
#endif
    // Finishes the last zero to three pixels after the vector loop, or does the whole row when
    // that loop did not run.
    for (rgba += size_t(i) * 4; i < n; ++i, rgba += 4)
        out[i] = (Uint32(rgba[0]) << rs) | (Uint32(rgba[1]) << gs) | (Uint32(rgba[2]) << bs) | alpha;
}

}  // namespace

SDL_Rect BlitFrameRect(const FrameView& f, SDL_Surface* s, const SDL_Rect& dst, const SDL_Rect& part) {
    const SDL_Rect none{0, 0, 0, 0};
    if (!f.valid() || !s || !s->format || dst.w <= 0 || dst.h <= 0 || part.w <= 0 || part.h <= 0) return none;
    SDL_Rect clip = Clip(dst, s);
    if (clip.w <= 0 || clip.h <= 0) return none;
    // Surface columns [clip.x, clip.x + clip.w) show frame column (x - dst.x) * width / dst.w,
    // which never decreases along the row: keep the surface columns that show `part`'s.
    const auto column = [&](int x) { return int(int64_t(x - dst.x) * f.width / dst.w); };
    // With a 100-wide frame shown 200 wide at x 0, part columns 10 to 14 keep surface columns 20
    // to 29. When shrinking, a narrow part may fall between two sampled columns; left then meets
    // right and nothing is written.
    int left = clip.x, right = clip.x + clip.w;
    while (left < right && column(left) < part.x) ++left;
    while (right > left && column(right - 1) >= part.x + part.w) --right;
    if (left >= right) return none;
    clip.x = left;
    clip.w = right - left;
    const SDL_PixelFormat& fmt = *s->format;
    const bool packed = fmt.BytesPerPixel == 4 && fmt.Rloss == 0 && fmt.Gloss == 0 && fmt.Bloss == 0;
    const bool sameWidth = dst.w == f.width;
    // Scaled or converted rows are gathered first; a 1:1 row of a 32-bit surface is packed
    // straight.
    std::vector<int> columns;
    if (!sameWidth) {
        columns.resize(size_t(clip.w));
        for (int x = 0; x < clip.w; ++x) columns[size_t(x)] = column(clip.x + x);
    }
    std::vector<uint8_t> gathered(sameWidth && packed ? 0 : size_t(clip.w) * 4);
    const bool locked = SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0;
    int top = -1, bottom = -1;
    for (int y = clip.y; y < clip.y + clip.h; ++y) {
        // The product is taken in 64 bits so that it cannot overflow. For a bottom-up frame 960
        // rows high, the top line of the destination reads row 959.
        const int fromTop = int(int64_t(y - dst.y) * f.height / dst.h);
        const int row = f.bottomUp ? f.height - 1 - fromTop : fromTop;
        if (row < part.y || row >= part.y + part.h) continue;
        const uint8_t* src = f.rgba + size_t(row) * size_t(f.width) * 4;
        if (sameWidth) {
            // Clip.x lies right of dst.x when the destination starts off the surface; the source
            // skips the same number of texels.
            src += size_t(clip.x - dst.x) * 4;
        } else {
            for (int x = 0; x < clip.w; ++x)
                std::memcpy(&gathered[size_t(x) * 4], src + size_t(columns[size_t(x)]) * 4, 4);
            src = gathered.data();
        }
        auto* out =
            static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch) + size_t(clip.x) * fmt.BytesPerPixel;
        if (packed)
            PackRow(src, clip.w, fmt, reinterpret_cast<Uint32*>(out));
        else
            SDL_ConvertPixels(clip.w, 1, SDL_PIXELFORMAT_RGBA32, src, clip.w * 4, fmt.format, out, s->pitch);
        // Row numbers change in one direction down the surface, so the matching lines are
        // contiguous and top to bottom describes them exactly.
        if (top < 0) top = y;
        bottom = y;
    }
    if (locked) SDL_UnlockSurface(s);
    if (top < 0) return none;
    return {clip.x, top, clip.w, bottom - top + 1};
}

SDL_Rect BlitFrameRows(const FrameView& f, SDL_Surface* s, const SDL_Rect& dst, int firstRow, int rowCount) {
    return BlitFrameRect(f, s, dst, {0, firstRow, f.width, rowCount});
}

void BlitFrame(const FrameView& f, SDL_Surface* s, const SDL_Rect& dst) { BlitFrameRows(f, s, dst, 0, f.height); }

void FillBars(SDL_Surface* s, const SDL_Rect& dst) {
    if (!s) return;
    const Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
    const int right = dst.x + dst.w, below = dst.y + dst.h;
    // The upper and lower bars span the whole surface and the side bars only the height of dst.
    // With dst 540x800 at y 80 on a 540x960 surface, two 80-pixel bars are filled and the empty
    // side bars are skipped.
    const SDL_Rect bars[] = {{0, 0, s->w, std::max(0, dst.y)},
                             {0, below, s->w, std::max(0, s->h - below)},
                             {0, dst.y, std::max(0, dst.x), dst.h},
                             {right, dst.y, std::max(0, s->w - right), dst.h}};
    for (const SDL_Rect& b : bars)
        if (b.w > 0 && b.h > 0) SDL_FillRect(s, &b, black);
}

}  // namespace eng
