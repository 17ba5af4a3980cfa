// Font: a font face on disk (found through fontconfig) and its sizes opened with SDL_ttf.
//
//     auto ja = eng::Font::ForLanguage("ja");              // a face that covers Japanese
//     auto latin = eng::Font::ByFamily("DejaVu Sans", "vi");
//     if (!ja->HasGlyph(U'あ')) ...
//     TTF_Font* f = ja->AtSize(32);     // pixel size; owned by the Font, until the next size
//
// Languages are fontconfig codes: en vi fr ja ko zh-cn nl de it pt ru es id. ForLanguage
// tries the faces we prefer for that script first (DejaVu Sans for Latin, Cyrillic and
// Vietnamese, IPAexGothic for Japanese, WenQuanYi Micro Hei for Chinese and Korean) and
// keeps one only when fontconfig says it covers the language; otherwise whatever
// fontconfig picks for ":lang=xx". Faces are shared: the same file and index give the
// same Font.
// Content may name a font as "fonts/ja.font.json" ({"lang": "ja"} or {"family": "..."},
// optionally both) or as a .ttf / .ttc / .otf file.
// Traps: .ttc collections hold several faces; the index comes from fontconfig.
// A Font that failed to open answers valid() false and draws nothing.
#pragma once

#include <memory>
#include <string>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace eng {

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Null (and one log line) when nothing usable is found.
    static std::shared_ptr<Font> ForLanguage(const std::string& lang);
    static std::shared_ptr<Font> ByFamily(const std::string& family, const std::string& lang = "");
    static std::shared_ptr<Font> FromFile(const std::string& file, int faceIndex = 0);
    // The face for English text: what texts use when none is set.
    static std::shared_ptr<Font> Default();

    const std::string& file() const { return file_; }
    int faceIndex() const { return index_; }
    const std::string& familyName() const { return family_; }
    bool valid() const { return valid_; }

    // The face at a pixel size (clamped to 1..512); null when it cannot be sized. A Font
    // keeps one open face and switches its size, so trying many sizes (text fitting)
    // costs no memory: the pointer serves at `pixels` until this Font is asked for
    // another size (AtSize, TextWidth, MetricsAt).
    TTF_Font* AtSize(int pixels);
    int TextWidth(int pixels, const std::string& utf8);
    struct Metrics {
        int height = 0;    // ascent + descent
        int lineSkip = 0;  // baseline to baseline
    };
    Metrics MetricsAt(int pixels);
    bool HasGlyph(char32_t codePoint);
    // Code points of a UTF-8 text that this face has no glyph for (line breaks ignored).
    std::u32string MissingGlyphs(const std::string& utf8);

private:
    Font(std::string file, int index);
    std::string file_;
    int index_ = 0;
    std::string family_;
    bool valid_ = false;
    TTF_Font* face_ = nullptr;
    int facePx_ = 0;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& s);
std::string EncodeUtf8(const std::u32string& s);

}  // namespace eng
