#include "engine/ui/TextLayout.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/core/Log.h"
#include "engine/ui/Font.h"

namespace eng {

namespace {

// ICU locale for a language code. Japanese takes the strict rules: no small kana and no
// long-vowel mark at the start of a line, as Japanese readers expect in short UI lines.
std::string IcuLocale(const std::string& lang) {
    std::string l = lang;
    std::replace(l.begin(), l.end(), '-', '_');
    if (l == "ja" || l.rfind("ja_", 0) == 0) return l + "@lb=strict";
    return l.empty() ? "root" : l;
}

bool IsKorean(const std::string& lang) { return lang == "ko" || lang.rfind("ko-", 0) == 0; }

// Iterators are costly to make; one per locale and thread, reused.
icu::BreakIterator* Iterator(const std::string& locale, bool line) {
    thread_local std::map<std::string, std::unique_ptr<icu::BreakIterator>> cache;
    const std::string key = (line ? "line:" : "char:") + locale;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale loc(locale.c_str());
    std::unique_ptr<icu::BreakIterator> bi(line ? icu::BreakIterator::createLineInstance(loc, status)
                                                : icu::BreakIterator::createCharacterInstance(loc, status));
    if (U_FAILURE(status)) {
        Log::Error("Text: ICU has no ", line ? "line" : "character", " breaks for \"", locale,
                   "\": ", u_errorName(status));
        bi.reset();
    }
    return cache.emplace(key, std::move(bi)).first->second.get();
}

// The text as ICU's UTF-16, with the code point index of every UTF-16 unit (and the end).
struct Utf16 {
    icu::UnicodeString text;
    std::vector<size_t> codePointAt;
};

Utf16 ToUtf16(const std::u32string& s) {
    Utf16 u;
    u.text = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(s.data()), int32_t(s.size()));
    u.codePointAt.resize(size_t(u.text.length()) + 1);
    size_t cp = 0;
    for (int32_t i = 0; i < u.text.length(); ++cp) {
        u.codePointAt[size_t(i)] = cp;
        if (U16_IS_LEAD(u.text[i]) && i + 1 < u.text.length() && U16_IS_TRAIL(u.text[i + 1])) {
            u.codePointAt[size_t(i) + 1] = cp;
            i += 2;
        } else {
            i += 1;
        }
    }
    u.codePointAt[size_t(u.text.length())] = cp;
    return u;
}

std::vector<size_t> Boundaries(icu::BreakIterator* bi, const std::u32string& s) {
    std::vector<size_t> out;
    if (s.empty()) return out;
    if (!bi) {  // no ICU data: every code point on its own
        for (size_t i = 1; i <= s.size(); ++i) out.push_back(i);
        return out;
    }
    Utf16 u = ToUtf16(s);
    bi->setText(u.text);
    for (int32_t p = bi->next(); p != icu::BreakIterator::DONE; p = bi->next()) out.push_back(u.codePointAt[size_t(p)]);
    bi->setText(icu::UnicodeString());  // drop the reference to the local string
    return out;
}

// Letters, digits and the marks on them: what Korean keeps together between spaces.
bool IsWordPart(char32_t c) { return u_isalnum(UChar32(c)) || (U_GET_GC_MASK(UChar32(c)) & U_GC_M_MASK) != 0; }

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

class Measurer {
public:
    Measurer(Font& font, const std::u32string& text, int px) : font_(font), text_(text), px_(px) {}
    // Width of [b, e) without the spaces it ends on.
    int Width(size_t b, size_t e) const { return font_.TextWidth(px_, Utf8(b, e)); }
    size_t TrimEnd(size_t b, size_t e) const {
        while (e > b && IsSpace(text_[e - 1])) --e;
        return e;
    }
    std::string Utf8(size_t b, size_t e) const {
        e = TrimEnd(b, e);
        return EncodeUtf8(text_.substr(b, e - b));
    }

private:
    Font& font_;
    const std::u32string& text_;
    int px_;
};

struct Paragraph {
    size_t begin, end;
    std::vector<size_t> breaks;    // in (begin, end], ascending, end included
    std::vector<size_t> clusters;  // character starts in [begin, end]
};

// Greedy filling at a width: each line takes as many pieces between break positions as
// fit; a piece wider than the line is cut between characters.
std::vector<TextLine> Fill(const Paragraph& p, const Measurer& m, float width) {
    std::vector<TextLine> lines;
    auto emit = [&](size_t b, size_t e, bool cut) {
        TextLine l;
        l.begin = b;
        l.end = m.TrimEnd(b, e);
        l.text = m.Utf8(b, e);
        l.width = m.Width(b, e);
        l.cut = cut;
        lines.push_back(std::move(l));
    };
    auto fits = [&](size_t b, size_t e) { return width <= 0 || float(m.Width(b, e)) <= width; };
    size_t lineBegin = p.begin, lineEnd = p.begin;
    for (size_t brk : p.breaks) {
        if (lineEnd > lineBegin && fits(lineBegin, brk)) {
            lineEnd = brk;
            continue;
        }
        if (lineEnd > lineBegin) {
            emit(lineBegin, lineEnd, false);
            lineBegin = lineEnd;
        }
        // A fresh line: the piece [lineBegin, brk) alone, cut while it is too wide.
        while (!fits(lineBegin, brk)) {
            auto first = std::upper_bound(p.clusters.begin(), p.clusters.end(), lineBegin);
            size_t cutAt = first != p.clusters.end() ? std::min(*first, brk) : brk;
            for (auto c = first; c != p.clusters.end() && *c < brk; ++c) {
                if (!fits(lineBegin, *c)) break;
                cutAt = *c;
            }
            if (cutAt >= brk) break;  // one character wider than the line: it stands alone
            emit(lineBegin, cutAt, true);
            lineBegin = cutAt;
        }
        lineEnd = brk;
    }
    if (lineEnd > lineBegin || lines.empty()) emit(lineBegin, std::max(lineEnd, lineBegin), false);
    return lines;
}

int CutCount(const std::vector<TextLine>& lines) {
    return int(std::count_if(lines.begin(), lines.end(), [](const TextLine& l) { return l.cut; }));
}

// A last line of one or two characters (spaces aside) when there are lines before it.
bool LoneLastLine(const std::vector<TextLine>& lines, const Paragraph& p, const std::u32string& text) {
    if (lines.size() < 2) return false;
    const TextLine& last = lines.back();
    int count = 0;
    for (auto c = std::lower_bound(p.clusters.begin(), p.clusters.end(), last.begin);
         c != p.clusters.end() && *c < last.end; ++c)
        if (!IsSpace(text[*c])) ++count;
    return count <= 2;
}

std::vector<TextLine> LayOutParagraph(const Paragraph& p, const Measurer& m, float width, const std::u32string& text) {
    std::vector<TextLine> lines = Fill(p, m, width);
    if (width <= 0 || !LoneLastLine(lines, p, text)) return lines;
    // Balance: the narrowest width that needs no more lines and cuts no more words.
    const size_t count = lines.size();
    const int cuts = CutCount(lines);
    int lo = 1, hi = int(std::floor(width));
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        std::vector<TextLine> trial = Fill(p, m, float(mid));
        if (trial.size() <= count && CutCount(trial) <= cuts)
            hi = mid;
        else
            lo = mid + 1;
    }
    return Fill(p, m, float(hi));
}

TextLayout LayOutAt(Font& font, const std::u32string& text, const std::vector<Paragraph>& paras, int px, bool wrap,
                    const TextBox& box) {
    TextLayout out;
    out.px = px;
    const Font::Metrics metrics = font.MetricsAt(px);
    out.fontHeight = metrics.height;
    out.lineHeight = std::max(1, int(std::lround(float(metrics.lineSkip) * box.lineSpacing)));
    const Measurer m(font, text, px);
    for (const Paragraph& p : paras) {
        std::vector<TextLine> lines = LayOutParagraph(p, m, wrap ? box.width : 0, text);
        out.lines.insert(out.lines.end(), lines.begin(), lines.end());
    }
    for (const TextLine& l : out.lines) {
        out.width = std::max(out.width, l.width);
        out.wordCut = out.wordCut || l.cut;
    }
    out.height = out.lines.empty() ? 0 : out.lineHeight * int(out.lines.size() - 1) + out.fontHeight;
    out.fits = !out.wordCut && (box.width <= 0 || float(out.width) <= box.width) &&
               (box.height <= 0 || float(out.height) <= box.height);
    return out;
}

}  // namespace

std::vector<size_t> LineBreaks(const std::u32string& text, const std::string& lang) {
    std::vector<size_t> breaks = Boundaries(Iterator(IcuLocale(lang), true), text);
    if (IsKorean(lang))
        std::erase_if(breaks, [&](size_t b) {
            return b > 0 && b < text.size() && IsWordPart(text[b - 1]) && IsWordPart(text[b]);
        });
    return breaks;
}

std::vector<size_t> CharacterStarts(const std::u32string& text) {
    std::vector<size_t> starts{0};
    for (size_t b : Boundaries(Iterator("root", false), text)) starts.push_back(b);
    return starts;
}

TextLayout LayOutText(Font& font, const std::string& utf8, const TextBox& box) {
    const std::u32string text = DecodeUtf8(utf8);
    if (text.empty()) return {};
    std::vector<Paragraph> paras;
    for (size_t b = 0; b <= text.size();) {
        size_t e = text.find(U'\n', b);
        if (e == std::u32string::npos) e = text.size();
        Paragraph p{b, e, {}, {}};
        std::u32string piece = text.substr(b, e - b);
        if (!piece.empty() && piece.back() == U'\r') piece.pop_back();  // CR LF breaks once
        p.end = b + piece.size();
        for (size_t x : LineBreaks(piece, box.lang)) p.breaks.push_back(b + x);
        for (size_t x : CharacterStarts(piece)) p.clusters.push_back(b + x);
        paras.push_back(std::move(p));
        b = e + 1;
    }

    const int px = std::clamp(box.px, 1, 512);
    const int minPx = std::clamp(box.minPx, 1, px);
    TextLayout natural = LayOutAt(font, text, paras, px, box.wrap, box);
    if (natural.fits || minPx == px) return natural;
    for (int s = px - 1; s >= minPx; --s) {
        TextLayout one = LayOutAt(font, text, paras, s, false, box);
        if (one.fits) return one;
    }
    // A label takes more lines only when its box has room for them.
    for (int s = px; s >= minPx; --s) {
        TextLayout wrapped = LayOutAt(font, text, paras, s, true, box);
        if (wrapped.fits) return wrapped;
    }
    return LayOutAt(font, text, paras, minPx, true, box);
}

}  // namespace eng
