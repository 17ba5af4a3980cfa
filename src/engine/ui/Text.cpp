/*
 * Turns a UTF-8 string into one white texture with glyph coverage in its alpha, then draws that
 * texture as a tinted quad. Draw works out the pixel size and wrap width and hands them to
 * Rebuild, which compares them with cache_ and, on a difference, takes lines from WrapLines and
 * rasterises them. Draw may read cache_->texture only after Rebuild has returned true. Colour
 * stays out of the cache key because it is applied when the quad is drawn.
 */
#include "engine/ui/Text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiDraw.h"

namespace eng {

namespace {

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}
// Closing marks that must not start a line.
bool NoBreakBefore(char32_t c) {
    static const std::u32string marks = U"。、，．！？）」』】〉》ー々…,.!?:;)";
    return marks.find(c) != std::u32string::npos;
}

int Width(TTF_Font* f, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return w;
}

// Widths are measured without trailing spaces, so the space after a word that just fits does not
// push it to the next line.
std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Pieces that stay together on a line: a word with its trailing spaces, or one CJK sign.
std::vector<std::u32string> Units(const std::u32string& s) {
    // "ab 字。c" gives "ab ", "字。" and "c": the space closes the first unit, 。 may not start a line
    // and so stays with 字, and c starts a new unit after a CJK sign.
    std::vector<std::u32string> units;
    std::u32string cur;
    for (size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        const char32_t next = i + 1 < s.size() ? s[i + 1] : 0;
        if (IsCjk(c) && !cur.empty() && cur.back() != U' ' && !NoBreakBefore(c)) {
            units.push_back(cur);
            cur.clear();
        }
        cur.push_back(c);
        const bool breakAfter =
            (c == U' ' && next != U' ') || (IsCjk(c) && next && !NoBreakBefore(next));
        if (breakAfter) {
            units.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) units.push_back(cur);
    return units;
}

}  // namespace

// The inputs of the last build and its result. Rebuild fills it from a braced list, so the field
// order must match that list. font is compared by address and not owned.
struct Text::Cache {
    std::string text;
    const Font* font = nullptr;
    int px = 0, wrapPx = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    std::shared_ptr<Texture2D> texture;  // null: nothing to draw
};

// Defined here because unique_ptr<Cache> needs the complete Cache to destroy it, and the header
// only declares the type.
Text::Text() = default;
Text::~Text() = default;

// Each paragraph's units are added to a line while they fit. The result has at least one entry,
// since the last flush runs even for empty text; "a\n" gives "a" and an empty line.
std::vector<std::string> Text::WrapLines(Font& font, int pixelSize, const std::string& text,
                                         float maxWidth) {
    std::vector<std::string> lines;
    TTF_Font* f = font.AtSize(pixelSize);
    std::u32string all = DecodeUtf8(text);
    std::u32string para;
    auto flush = [&](const std::u32string& p) {
        if (maxWidth <= 0 || !f) {
            lines.push_back(EncodeUtf8(p));
            return;
        }
        std::string line;
        for (const std::u32string& u : Units(p)) {
            std::string piece = EncodeUtf8(u);
            if (line.empty() || Width(f, TrimRight(line + piece)) <= maxWidth) {
                line += piece;
                // A single word wider than the line is cut between characters.
                if (Width(f, TrimRight(line)) > maxWidth) {
                    std::u32string chars = DecodeUtf8(line);
                    std::string part;
                    line.clear();
                    for (char32_t c : chars) {
                        std::string next = part + EncodeUtf8(std::u32string(1, c));
                        // !part.empty() puts at least one character on a line, even one wider than
                        // maxWidth. With characters 30 pixels wide and maxWidth 100, "abcdefgh"
                        // yields "abc" and "def", and "gh" stays open for the next unit to join.
                        if (!part.empty() && Width(f, TrimRight(next)) > maxWidth) {
                            lines.push_back(TrimRight(part));
                            part = EncodeUtf8(std::u32string(1, c));
                        } else {
                            part = next;
                        }
                    }
                    line = part;
                }
                continue;
            }
            lines.push_back(TrimRight(line));
            line = piece;
            while (!line.empty() && line.front() == ' ') line.erase(0, 1);
        }
        lines.push_back(TrimRight(line));
    };
    for (char32_t c : all) {
        if (c == U'\r') continue;
        if (c == U'\n') {
            flush(para);
            para.clear();
        } else {
            para.push_back(c);
        }
    }
    flush(para);
    return lines;
}

bool Text::Rebuild(Font& font, int px, int wrapPx) {
    if (!cache_) cache_ = std::make_unique<Cache>();
    Cache& c = *cache_;
    if (c.text == text_ && c.font == &font && c.px == px && c.wrapPx == wrapPx &&
        c.alignment == alignment && c.lineSpacing == lineSpacing)
        return c.texture != nullptr;
    // The key is stored before the work, with a null texture, so empty text or a missing face
    // returns false from the comparison above next time instead of being tried again.
    c = Cache{text_, &font, px, wrapPx, alignment, lineSpacing, nullptr};
    TTF_Font* f = font.AtSize(px);
    if (!f || text_.empty()) return false;
    const std::vector<std::string> lines = WrapLines(font, px, text_, float(wrapPx));
    const int lineH = std::max(1, int(std::lround(TTF_FontLineSkip(f) * lineSpacing)));
    const int fontH = TTF_FontHeight(f);
    std::vector<SDL_Surface*> surfaces;
    int width = 1;
    for (const std::string& l : lines) {
        // An empty line keeps a null entry, so index i still gives the line's place in the block.
        SDL_Surface* s = l.empty()
                             ? nullptr
                             : TTF_RenderUTF8_Blended(f, l.c_str(), SDL_Color{255, 255, 255, 255});
        if (!l.empty() && !s) Log::Warning("Text: cannot draw \"", l, "\": ", TTF_GetError());
        surfaces.push_back(s);
        if (s) width = std::max(width, s->w);
    }
    const int height = std::max(1, lineH * int(lines.size() - 1) + fontH);
    auto tex = std::make_shared<Texture2D>(width, height);
    tex->filterMode = FilterMode::Bilinear;
    uint8_t* dst = tex->data();
    std::fill(dst, dst + tex->byteSize(), uint8_t(0));
    // TextAnchor runs in rows of three, so MiddleRight (5) gives column 2 here and row 1 in Draw.
    const int col = int(alignment) % 3;  // 0 left, 1 centre, 2 right
    for (size_t i = 0; i < surfaces.size(); ++i) {
        SDL_Surface* s = surfaces[i];
        if (!s) continue;
        const int x0 = col == 0 ? 0 : col == 1 ? (width - s->w) / 2 : width - s->w;
        const int top = int(i) * lineH;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            const int ty = height - 1 - (top + y);  // texture rows run from the bottom
            if (ty < 0 || ty >= height) continue;
            const uint32_t* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                const int tx = x0 + x;
                if (tx < 0 || tx >= width) continue;
                uint8_t* p = dst + (size_t(ty) * size_t(width) + size_t(tx)) * 4;
                const uint8_t a = uint8_t(row[x] >> 24);  // ARGB8888
                p[0] = p[1] = p[2] = 255;
                // With a small lineSpacing neighbouring lines overlap; the maximum keeps the
                // earlier line's glyphs where the later one is transparent.
                p[3] = std::max(p[3], a);
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    tex->Apply();
    c.texture = tex;
    return true;
}

void Text::Draw(const UiDrawContext& ctx) {
    const Rgba color = DrawColor(ctx);
    if (color.a <= 0 || !ctx.target) return;
    std::shared_ptr<Font> font = font_ ? font_ : Font::Default();
    if (!font || !font->valid()) return;
    const float ppu = ctx.pixelsPerUnit > 0 ? ctx.pixelsPerUnit : 1;
    const int px = std::max(1, int(std::lround(float(fontSize_) * ppu)));
    // 0 tells WrapLines not to wrap, so a rectangle narrower than one pixel is raised to 1 to keep
    // wrapping on.
    const int wrapPx = wrap ? std::max(1, int(std::floor(ctx.rect.width * ppu))) : 0;
    if (!Rebuild(*font, px, wrapPx)) {
        renderedSize_ = {0, 0};
        return;
    }
    const Texture2D& tex = *cache_->texture;
    const Vec2 block = Vec2(float(tex.width()), float(tex.height())) / ppu;
    renderedSize_ = block;
    const int col = int(alignment) % 3, row = int(alignment) / 3;
    const Rect& r = ctx.rect;
    const float x = r.x + (r.width - block.x) * (col * 0.5f);
    // y grows upwards: with a height of 100 and a block of 40 the offset is 60 for upper, 30 for
    // middle and 0 for lower. A block taller than the rectangle makes the difference negative and
    // spills over.
    const float y = r.y + (r.height - block.y) * (1.0f - row * 0.5f);
    std::vector<Vec2> pts = uidraw::ToPixels(
        ctx.toPixels, {{x, y}, {x + block.x, y}, {x + block.x, y + block.y}, {x, y + block.y}});
    // Unrotated and unscaled: snap to whole pixels so glyphs keep their hinted edges.
    if (std::abs(pts[1].y - pts[0].y) < 1e-3f &&
        std::abs((pts[1].x - pts[0].x) - float(tex.width())) < 0.01f &&
        std::abs((pts[3].y - pts[0].y) - float(tex.height())) < 0.01f) {
        // One shift moves all four corners, so the quad keeps its size: a corner at (10.3, 20.6)
        // moves by (-0.3, 0.4).
        const Vec2 snap = Vec2(std::round(pts[0].x), std::round(pts[0].y)) - pts[0];
        for (Vec2& p : pts) p += snap;
    }
    uidraw::Polygon(*ctx.target, pts, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, &tex, color,
                    ctx.clipped ? &ctx.clip : nullptr);
}

void Text::Reflect(FieldVisitor& f) {
    Graphic::Reflect(f);
    f.Field("text", text_);
    f.Field("font", font_);
    f.Field("fontSize", fontSize_);
    // The visitor can write the field directly and bypass SetFontSize, so the lower limit is
    // applied again.
    fontSize_ = std::max(1, fontSize_);
    f.Field("alignment", alignment,
            {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
             "LowerLeft", "LowerCenter", "LowerRight"});
    f.Field("wrap", wrap);
    f.Field("lineSpacing", lineSpacing);
}

}  // namespace eng
