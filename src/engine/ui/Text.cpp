/*
 * Renders a string with SDL_ttf into one white texture and draws it as a tinted quad. Draw and
 * InkLines both go through Prepare, which picks the font, has Rebuild refresh the cached texture
 * when an input changed, and aligns the block in the rectangle. Layout answers size questions
 * without touching that cache. Sizes are laid out in pixels and divided by pixels per unit to
 * return to element space.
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

// The first four fields are the key the texture was made from. Colour is not among them, since it
// is applied when drawing, so a colour change costs no new rendering.
struct Text::Cache {
    std::string text;
    const Font* font = nullptr;
    TextBox box;
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::shared_ptr<Texture2D> texture;  // null: nothing to draw
    std::vector<IntRect> ink;            // per line, texture pixels (rows from the top)
};

namespace {

// Must cover each field that BoxFor sets; one left out would keep a stale texture on screen when
// it changes.
bool SameBox(const TextBox& a, const TextBox& b) {
    return a.px == b.px && a.minPx == b.minPx && a.wrap == b.wrap && a.width == b.width && a.height == b.height &&
           a.lineSpacing == b.lineSpacing && a.lang == b.lang;
}

}  // namespace

// Defined here, where Cache is a complete type, as the owning pointer needs that to destroy it.
Text::Text() = default;
Text::~Text() = default;

int Text::effectiveMinFontSize() const {
    if (minFontSize > 0) return std::min(minFontSize, fontSize_);
    // Three quarters of the font size: 40 gives 30. An explicit minimum above the font size is
    // lowered to it.
    return std::max(1, int(std::lround(float(fontSize_) * 0.75f)));
}

std::shared_ptr<Font> Text::DrawFont() const {
    std::shared_ptr<Font> font = font_ ? font_ : Font::Default();
    return font && font->valid() ? font : nullptr;
}

TextBox Text::BoxFor(float ppu, Vec2 size) const {
    TextBox box;
    box.px = std::max(1, int(std::lround(float(fontSize_) * ppu)));
    // Font size 40 at 1.5 pixels per unit gives px 60 and minPx 45. px is at least 1 by now, which
    // keeps the clamp's bounds in order.
    box.minPx = std::clamp(int(std::lround(float(effectiveMinFontSize()) * ppu)), 1, box.px);
    box.wrap = wrap;
    box.width = std::max(1.0f, std::floor(size.x * ppu));
    box.height = std::max(1.0f, std::floor(size.y * ppu + 0.5f));
    box.lineSpacing = lineSpacing;
    box.lang = language;
    return box;
}

TextLayout Text::Layout(float ppu, Vec2 size) const {
    std::shared_ptr<Font> font = DrawFont();
    if (!font) return {};
    return LayOutText(*font, text_, BoxFor(ppu > 0 ? ppu : 1, size));
}

bool Text::Rebuild(Font& font, const TextBox& box) {
    if (!cache_) cache_ = std::make_unique<Cache>();
    Cache& c = *cache_;
    if (c.text == text_ && c.font == &font && SameBox(c.box, box) && c.alignment == alignment)
        return c.texture != nullptr;
    // The key is stored before anything can fail, with a null texture. Empty or undrawable text is
    // therefore remembered too and not tried again on each draw.
    c = Cache{text_, &font, box, alignment, nullptr, {}};
    if (text_.empty()) return false;
    const TextLayout layout = LayOutText(font, text_, box);
    TTF_Font* f = font.AtSize(layout.px);
    if (!f || layout.lines.empty()) return false;
    std::vector<SDL_Surface*> surfaces;
    int width = 1;
    for (const TextLine& l : layout.lines) {
        SDL_Surface* s =
            l.text.empty() ? nullptr : TTF_RenderUTF8_Blended(f, l.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!l.text.empty() && !s) Log::Warning("Text: cannot draw \"", l.text, "\": ", TTF_GetError());
        // An empty or failed line keeps a null entry, so the index still gives the line's vertical
        // place.
        surfaces.push_back(s);
        if (s) width = std::max(width, s->w);
    }
    const int height = std::max(1, layout.height);
    auto tex = std::make_shared<Texture2D>(width, height);
    tex->filterMode = FilterMode::Bilinear;
    uint8_t* dst = tex->data();
    std::fill(dst, dst + tex->byteSize(), uint8_t(0));
    const int col = int(alignment) % 3;  // 0 left, 1 centre, 2 right
    for (size_t i = 0; i < surfaces.size(); ++i) {
        SDL_Surface* s = surfaces[i];
        // Starts inside out, so a line without visible pixels stays empty and InkLines skips it.
        IntRect ink{width, height, 0, 0};
        if (s) {
            const int x0 = col == 0 ? 0 : col == 1 ? (width - s->w) / 2 : width - s->w;
            const int top = int(i) * layout.lineHeight;
            SDL_LockSurface(s);
            for (int y = 0; y < s->h; ++y) {
                // With height 80 and lineHeight 40, the first row of the second line has top 40
                // and goes to texture row 39. Rows that fall outside the texture are skipped.
                const int ty = height - 1 - (top + y);  // texture rows run from the bottom
                if (ty < 0 || ty >= height) continue;
                // Rows are stepped by pitch in bytes, because a surface row may be padded beyond
                // its width.
                const uint32_t* row =
                    reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
                for (int x = 0; x < s->w; ++x) {
                    const int tx = x0 + x;
                    if (tx < 0 || tx >= width) continue;
                    uint8_t* p = dst + (size_t(ty) * size_t(width) + size_t(tx)) * 4;
                    const uint8_t a = uint8_t(row[x] >> 24);  // ARGB8888
                    p[0] = p[1] = p[2] = 255;
                    // Taking the larger alpha lets tall glyphs of neighbouring lines overlap
                    // without erasing each other.
                    p[3] = std::max(p[3], a);
                    // Faint edge pixels below 32 of 255 do not count as ink. The box's upper
                    // limits are exclusive, hence the + 1.
                    if (a >= 32) ink = ink.Union({tx, top + y, tx + 1, top + y + 1});
                }
            }
            SDL_UnlockSurface(s);
            SDL_FreeSurface(s);
        }
        c.ink.push_back(ink);
    }
    tex->Apply();
    c.texture = tex;
    return true;
}

bool Text::Prepare(float ppu, const Rect& r, Vec2& origin) {
    std::shared_ptr<Font> font = DrawFont();
    if (!font || !Rebuild(*font, BoxFor(ppu, {r.width, r.height}))) return false;
    const Texture2D& tex = *cache_->texture;
    const Vec2 block = Vec2(float(tex.width()), float(tex.height())) / ppu;
    const int col = int(alignment) % 3, row = int(alignment) / 3;
    // MiddleRight is value 5, so col 2 and row 1: all spare width goes to the left and half the
    // spare height below. A block larger than the rectangle makes the spare negative and spills
    // over by the same rule.
    origin = {r.x + (r.width - block.x) * (col * 0.5f), r.y + (r.height - block.y) * (1.0f - row * 0.5f)};
    return true;
}

std::vector<Rect> Text::InkLines(float ppu, const Rect& rect) {
    std::vector<Rect> out;
    if (ppu <= 0) ppu = 1;
    Vec2 origin;
    if (!Prepare(ppu, rect, origin)) return out;
    const float texH = float(cache_->texture->height());
    for (const IntRect& ink : cache_->ink) {
        if (ink.empty()) continue;
        // Texture rows are counted from the top here; element space runs up.
        out.push_back({origin.x + float(ink.xMin) / ppu, origin.y + (texH - float(ink.yMax)) / ppu,
                       float(ink.width()) / ppu, float(ink.height()) / ppu});
    }
    return out;
}

void Text::Draw(const UiDrawContext& ctx) {
    const Rgba color = DrawColor(ctx);
    if (color.a <= 0 || !ctx.target) return;
    const float ppu = ctx.pixelsPerUnit > 0 ? ctx.pixelsPerUnit : 1;
    Vec2 origin;
    if (!Prepare(ppu, ctx.rect, origin)) {
        renderedSize_ = {0, 0};
        return;
    }
    const Texture2D& tex = *cache_->texture;
    const Vec2 block = Vec2(float(tex.width()), float(tex.height())) / ppu;
    renderedSize_ = block;
    const float x = origin.x, y = origin.y;
    std::vector<Vec2> pts =
        uidraw::ToPixels(ctx.toPixels, {{x, y}, {x + block.x, y}, {x + block.x, y + block.y}, {x, y + block.y}});
    // Unrotated and unscaled: snap to whole pixels so glyphs keep their hinted edges.
    if (std::abs(pts[1].y - pts[0].y) < 1e-3f && std::abs((pts[1].x - pts[0].x) - float(tex.width())) < 0.01f &&
        std::abs((pts[3].y - pts[0].y) - float(tex.height())) < 0.01f) {
        // All four corners get the same shift, so the size stays one texel per pixel: a corner at
        // (10.3, 20.6) moves by (-0.3, 0.4). In between pixels, bilinear filtering would blur the
        // glyphs.
        const Vec2 snap = Vec2(std::round(pts[0].x), std::round(pts[0].y)) - pts[0];
        for (Vec2& p : pts) p += snap;
    }
    uidraw::Polygon(*ctx.target, pts, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, &tex, color, ctx.clipped ? &ctx.clip : nullptr);
}

void Text::Reflect(FieldVisitor& f) {
    Graphic::Reflect(f);
    f.Field("text", text_);
    f.Field("font", font_);
    f.Field("fontSize", fontSize_);
    // The visitor may have written any number, and the size calculations count on at least 1.
    fontSize_ = std::max(1, fontSize_);
    // The names must keep the enum's order, row by row: the column is read as value % 3 and the
    // row as value / 3.
    f.Field("alignment", alignment,
            {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
             "LowerCenter", "LowerRight"});
    f.Field("wrap", wrap);
    f.Field("lineSpacing", lineSpacing);
    f.Field("minFontSize", minFontSize);
    f.Field("language", language);
}

}  // namespace eng
