// TextLayout: where the lines of a text break, and the size it is drawn at to fit its box.
//
//     eng::TextBox box;
//     box.px = 50;  box.minPx = 38;  box.width = 720;  box.height = 240;  box.lang = "ko";
//     eng::TextLayout l = eng::LayOutText(*font, "봉인을 떼고 덮개를 열어요.", box);
//     for (const eng::TextLine& line : l.lines) ...   // line.text, line.width in pixels
//     if (!l.fits) ...  // even at minPx a line is wider than the box or the block taller
//
// Lines break where the language's script allows (ICU's line break rules): at spaces for
// Latin, Cyrillic and Vietnamese; at spaces only for Korean, whose words stay whole;
// between signs for Chinese and Japanese, never before closing punctuation, small kana or
// the long-vowel mark and never after opening punctuation. A paragraph whose last line
// would hold one or two signs is balanced over its lines instead. "\n" always breaks.
// A word wider than the box is cut between letters, and the layout says so (wordCut).
//
// Fitting: the text at px, wrapped to the box (wrap, a paragraph) or on one line (a label).
// If that overflows the box (a line too wide, the block too tall, a word cut): the largest
// size down to minPx at which it fits on one line; failing that, the largest size down to
// minPx at which it fits wrapped, a label included, when the box is tall enough for more
// lines. So a label shrinks before it takes a second line. If nothing fits: the layout
// wrapped at minPx, fits false.
// Positions (begin, end, LineBreaks) count code points of DecodeUtf8(text).
#pragma once

#include <string>
#include <vector>

namespace eng {

class Font;

struct TextLine {
    std::string text;  // without the spaces the line ends on
    int width = 0;     // pixels
    size_t begin = 0;  // first code point
    size_t end = 0;    // one past the last code point shown
    bool cut = false;  // the line ends inside a word that did not fit
};

// What a text is laid out into: its sizes, the box and the language whose rules break it.
struct TextBox {
    int px = 32;       // preferred size, pixels
    int minPx = 32;    // the smallest size fitting may go down to
    bool wrap = true;  // false: one line unless it fits no other way
    float width = 0;   // the box, pixels; <= 0: no limit
    float height = 0;  // <= 0: no limit
    float lineSpacing = 1;
    std::string lang;  // fontconfig / BCP 47 code (en, ja, ko, zh-cn, ...); "" = common rules
};

struct TextLayout {
    int px = 0;
    int lineHeight = 0;  // baseline to baseline
    int fontHeight = 0;  // ascent + descent
    std::vector<TextLine> lines;
    int width = 0;   // widest line
    int height = 0;  // lineHeight * (lines - 1) + fontHeight
    bool fits = true;
    bool wordCut = false;
};

TextLayout LayOutText(Font& font, const std::string& utf8, const TextBox& box);

// Positions after which a line may end (the text's end included), by the rules above.
std::vector<size_t> LineBreaks(const std::u32string& text, const std::string& lang);

// Positions where user-perceived characters (grapheme clusters) start, and the end.
std::vector<size_t> CharacterStarts(const std::u32string& text);

}  // namespace eng
