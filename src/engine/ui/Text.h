// Text: a UTF-8 string drawn with a Font inside its RectTransform.
//
//     auto* t = go->AddComponent<eng::Text>();
//     t->SetFont(eng::Font::ForLanguage("ja"));   // none: Font::Default()
//     t->SetText("こんにちは");  t->SetFontSize(48);  t->alignment = eng::TextAnchor::MiddleCenter;
//
// fontSize is in canvas units; glyphs are rasterised at the canvas' pixel size so they stay
// sharp, and again only when the string, font, size, box or alignment change (colour and
// alpha changes are free). wrap breaks lines to fit the rectangle's width by the rules of
// `language` (see TextLayout.h; TextLocalize sets it with the font); "\n" always breaks.
// wrap = false makes a label: one line, unless even shrunk it fits only on more.
// A text that overflows its rectangle shrinks, down to minFontSize (0: three quarters of
// fontSize), first onto one line, then wrapped where the rectangle is tall enough; what
// still does not fit spills over (nothing is clipped). Glyphs the font lacks draw as the font's missing-glyph box: pick
// the font for the language (Font::ForLanguage).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace eng {

class Font;
class Texture2D;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    Text();
    ~Text() override;

    const std::string& text() const { return text_; }
    void SetText(const std::string& s) { text_ = s; }
    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> f) { font_ = std::move(f); }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int s) { fontSize_ = std::max(1, s); }
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;
    int minFontSize = 0;   // canvas units; 0: three quarters of fontSize
    std::string language;  // line-breaking rules: en, ja, ko, zh-cn, ...; "" = common ones

    int effectiveMinFontSize() const;
    // How the text lays out in a rectangle of `size` canvas units drawn at pixelsPerUnit.
    TextLayout Layout(float pixelsPerUnit, Vec2 size) const;
    // Where the drawn glyphs of each line lie, in the element space of `rect` (its
    // rectangle), drawn at pixelsPerUnit; empty when nothing draws.
    std::vector<Rect> InkLines(float pixelsPerUnit, const Rect& rect);
    // Size in canvas units of the last drawn block of lines (0 before the first draw).
    Vec2 renderedSize() const { return renderedSize_; }

    void Draw(const UiDrawContext& ctx) override;
    void Reflect(FieldVisitor& f) override;

private:
    struct Cache;
    std::shared_ptr<Font> DrawFont() const;
    TextBox BoxFor(float pixelsPerUnit, Vec2 size) const;
    // Lays out and rasterises when anything that shapes the glyphs changed; false: nothing
    // to draw. `origin` is the block's lower-left corner in element space.
    bool Prepare(float pixelsPerUnit, const Rect& rect, Vec2& origin);
    bool Rebuild(Font& font, const TextBox& box);
    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 32;
    std::unique_ptr<Cache> cache_;
    Vec2 renderedSize_{0};
};

}  // namespace eng
