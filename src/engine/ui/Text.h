// Text: a UTF-8 string drawn with a Font inside its RectTransform.
//
//     auto* t = go->AddComponent<eng::Text>();
//     t->SetFont(eng::Font::ForLanguage("ja"));   // none: Font::Default()
//     t->SetText("こんにちは");  t->SetFontSize(48);  t->alignment = eng::TextAnchor::MiddleCenter;
//
// fontSize is in canvas units; glyphs are rasterised at the canvas' pixel size so they stay
// sharp, and again only when the string, font, size, width or alignment change (colour
// and alpha changes are free). wrap breaks lines at spaces and between CJK characters to
// fit the rectangle's width; "\n" always breaks. Text that does not fit vertically spills
// over (nothing is clipped). Glyphs the font lacks draw as the font's missing-glyph box:
// pick the font for the language (Font::ForLanguage).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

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

    // Lines of `text` at a pixel size, wrapped to maxWidth pixels (<= 0: only at "\n").
    static std::vector<std::string> WrapLines(Font& font, int pixelSize, const std::string& text,
                                              float maxWidth);
    // Size in canvas units of the last drawn block of lines (0 before the first draw).
    Vec2 renderedSize() const { return renderedSize_; }

    void Draw(const UiDrawContext& ctx) override;
    void Reflect(FieldVisitor& f) override;

  private:
    struct Cache;
    bool Rebuild(Font& font, int px, int wrapPx);
    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 32;
    std::unique_ptr<Cache> cache_;
    Vec2 renderedSize_{0};
};

}  // namespace eng
