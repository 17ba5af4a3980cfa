/*
 * Finds font faces through fontconfig, opens them with SDL_ttf and converts between UTF-8 and code
 * points. ForLanguage and ByFamily ask FontconfigMatch for a file and face index and hand them to
 * FromFile, which shares one Font per pair. Each Font holds a single open face whose size AtSize
 * switches, so measuring text also changes the size of the pointer handed out earlier.
 */
#include "engine/ui/Font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "engine/core/Log.h"

namespace eng {

namespace {

// The static runs the start-up once and keeps its result: after a failure each later call answers
// false without another try or log line.
bool EnsureTtf() {
    static bool ok = [] {
        if (TTF_WasInit() || TTF_Init() == 0) return true;
        Log::Error("Font: SDL_ttf could not start: ", TTF_GetError());
        return false;
    }();
    return ok;
}

// An empty `family` means that the face found does not carry the requested name, not that the name
// is unknown; `coversLang` stays false when no language was asked for.
struct Match {
    std::string file;
    int index = 0;
    std::string family;
    bool coversLang = false;
};

std::string Lower(std::string s) {
    // tolower is undefined for negative values, which bytes above 127 would be where char is
    // signed.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Fontconfig answers with the nearest face rather than failing when a name or language is absent,
// so the result is compared with the request and the differences reported in the Match.
std::optional<Match> FontconfigMatch(const std::string& family, const std::string& lang) {
    static bool inited = [] {
        if (FcInit() != FcTrue) return false;
        std::atexit([] { FcFini(); });  // hands fontconfig's caches back before leak checks
        return true;
    }();
    if (!inited) {
        Log::Error("Font: fontconfig could not start");
        return std::nullopt;
    }
    FcPattern* pat = FcPatternCreate();
    if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!lang.empty()) FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pat, FC_WIDTH, FC_WIDTH_NORMAL);
    // FcFontMatch expects a pattern that has been through both substitutions: the user's
    // configuration rules first, then defaults for what is still unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!m) return std::nullopt;
    Match out;
    FcChar8* s = nullptr;
    // The strings belong to the pattern, so they are copied into `out` before `m` is destroyed.
    if (FcPatternGetString(m, FC_FILE, 0, &s) == FcResultMatch && s) out.file = reinterpret_cast<const char*>(s);
    FcPatternGetInteger(m, FC_INDEX, 0, &out.index);
    if (FcPatternGetString(m, FC_FAMILY, 0, &s) == FcResultMatch && s) out.family = reinterpret_cast<const char*>(s);
    FcLangSet* ls = nullptr;
    if (!lang.empty() && FcPatternGetLangSet(m, FC_LANG, 0, &ls) == FcResultMatch && ls)
        out.coversLang = FcLangSetHasLang(ls, reinterpret_cast<const FcChar8*>(lang.c_str())) != FcLangDifferentLang;
    // The family list of a face may hold several names (localised ones); any may match.
    if (!family.empty()) {
        bool same = false;
        for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &s) == FcResultMatch; ++i)
            same = same || Lower(reinterpret_cast<const char*>(s)) == Lower(family);
        if (!same) out.family.clear();
    }
    FcPatternDestroy(m);
    if (out.file.empty()) return std::nullopt;
    return out;
}

std::map<std::pair<std::string, int>, std::shared_ptr<Font>>& Faces() {
    static std::map<std::pair<std::string, int>, std::shared_ptr<Font>> faces;
    return faces;
}

// Japanese needs a face drawn in Japanese forms (今, 直, 骨 differ from the Chinese ones);
// the Chinese face covers Korean too.
const char* PreferredFamily(const std::string& lang) {
    // rfind with position 0 tests only the start of the string: "ja-JP" matches, a longer code
    // that merely begins with "ja" does not.
    if (lang == "ja" || lang.rfind("ja-", 0) == 0) return "IPAexGothic";
    if (lang == "ko" || lang.rfind("zh", 0) == 0) return "WenQuanYi Micro Hei";
    return "DejaVu Sans";
}

}  // namespace

Font::Font(std::string file, int index) : file_(std::move(file)), index_(index) {
    if (!EnsureTtf()) return;
    // Opened at 16 pixels only because SDL_ttf needs some size; facePx_ records it so that AtSize
    // knows when to switch.
    face_ = TTF_OpenFontIndex(file_.c_str(), 16, index_);
    if (!face_) {
        Log::Error("Font: cannot open ", file_, " (face ", index_, "): ", TTF_GetError());
        return;
    }
    TTF_SetFontHinting(face_, TTF_HINTING_LIGHT);
    facePx_ = 16;
    if (const char* fam = TTF_FontFaceFamilyName(face_)) family_ = fam;
    valid_ = true;
}

Font::~Font() {
    if (face_) TTF_CloseFont(face_);
}

std::shared_ptr<Font> Font::FromFile(const std::string& file, int faceIndex) {
    auto key = std::make_pair(file, faceIndex);
    auto& faces = Faces();
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    // The constructor is private, which make_shared could not reach. A face that fails to open is
    // not stored, so the next request tries the file again.
    std::shared_ptr<Font> f(new Font(file, faceIndex));
    if (!f->valid()) return nullptr;
    faces[key] = f;
    return f;
}

std::shared_ptr<Font> Font::ByFamily(const std::string& family, const std::string& lang) {
    auto m = FontconfigMatch(family, lang);
    if (!m) {
        Log::Error("Font: fontconfig found no face for family \"", family, "\"", lang.empty() ? "" : " lang ", lang);
        return nullptr;
    }
    // An empty family here means a substitute was picked: the caller still gets a usable font,
    // with a warning.
    if (m->family.empty()) Log::Warning("Font: family \"", family, "\" is not installed; using ", m->file);
    return FromFile(m->file, m->index);
}

// Tries the preferred family, kept only if it is really installed and covers the language, then
// any face fontconfig offers for the language. Only a success is remembered, so the warning about
// poor coverage comes once while a complete failure is looked up again each time.
std::shared_ptr<Font> Font::ForLanguage(const std::string& lang) {
    static std::map<std::string, std::shared_ptr<Font>> byLang;
    if (auto it = byLang.find(lang); it != byLang.end()) return it->second;
    std::shared_ptr<Font> font;
    if (auto m = FontconfigMatch(PreferredFamily(lang), lang); m && !m->family.empty() && m->coversLang)
        font = FromFile(m->file, m->index);
    if (!font) {
        auto m = FontconfigMatch("", lang);
        if (m && !m->coversLang)
            Log::Warning("Font: no installed face covers language \"", lang, "\"; using ", m->file);
        if (m) font = FromFile(m->file, m->index);
    }
    if (!font)
        Log::Error("Font: no face found for language \"", lang, "\"");
    else
        byLang[lang] = font;
    return font;
}

std::shared_ptr<Font> Font::Default() { return ForLanguage("en"); }

TTF_Font* Font::AtSize(int pixels) {
    if (!valid_) return nullptr;
    pixels = std::clamp(pixels, 1, 512);
    if (facePx_ != pixels) {
        // On failure facePx_ keeps its old value, so the next call for this size tries again
        // instead of returning a wrongly sized face.
        if (TTF_SetFontSize(face_, pixels) != 0) {
            Log::Error("Font: cannot size ", file_, " to ", pixels, " px: ", TTF_GetError());
            return nullptr;
        }
        facePx_ = pixels;
    }
    return face_;
}

// Empty text, or a size that cannot be set, gives 0.
int Font::TextWidth(int pixels, const std::string& utf8) {
    TTF_Font* f = utf8.empty() ? nullptr : AtSize(pixels);
    int w = 0, h = 0;
    if (f) TTF_SizeUTF8(f, utf8.c_str(), &w, &h);
    return w;
}

Font::Metrics Font::MetricsAt(int pixels) {
    TTF_Font* f = AtSize(pixels);
    if (!f) return {};
    return {TTF_FontHeight(f), TTF_FontLineSkip(f)};
}

bool Font::HasGlyph(char32_t cp) {
    return valid_ && TTF_GlyphIsProvided32(face_, Uint32(cp)) != 0;  // the same at any size
}

// Lists each missing code point once, in order of first appearance. Malformed bytes arrive as
// U+FFFD and are looked up like other characters.
std::u32string Font::MissingGlyphs(const std::string& utf8) {
    std::u32string missing;
    for (char32_t c : DecodeUtf8(utf8)) {
        if (c == U'\n' || c == U'\r') continue;
        if (!HasGlyph(c) && missing.find(c) == std::u32string::npos) missing.push_back(c);
    }
    return missing;
}

std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the number of bytes that follow; -1 marks a byte that
        // cannot start a character. For C3 A9, one byte follows: 3 shifted left by 6, plus 0x29,
        // makes U+00E9.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The last byte needed must lie inside the string. A text ending in E3 81 lacks its third
        // byte and yields two U+FFFD, one per byte.
        if (extra < 0 || i + size_t(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so characters after a broken sequence survive: E3 41
            // 42 becomes U+FFFD, A, B.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

std::string EncodeUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+3042 becomes E3 81 82.
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace eng
