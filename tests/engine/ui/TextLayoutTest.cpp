#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

using namespace eng;

namespace {

constexpr int kPx = 40;

const std::u32string kClosing = U"。、，．！？）」』】〉》…!?,.:;)";
const std::u32string kOpening = U"「『（【〈《(";
const std::u32string kSmallKana = U"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮー";

enum class Script { Spaced, Ideographic };

// Line breaks seen going wrong, each at the width at which it went wrong: the width of
// everything before the bad break, so a filler that ignores the script breaks there.
struct BreakCase {
    const char* lang;
    const char* text;
    const char* firstLineBefore;  // what the old first line held
    Script script;
};

const BreakCase kBreakCases[] = {
    {"ko", "당신에게 온 편지예요. 봉인을 떼고 덮개를 열어요.", "당신에게 온 편지예요. 봉인을 떼", Script::Spaced},
    {"ko", "스토어에서 Scrubla를 평가해 주시겠어요?", "스토어에서 Scrubla를 평가해 주시", Script::Spaced},
    {"ko", "오래된 그림의 먼지를 털어요. 거미를 조심해요!", "오래된 그림의 먼지를 털어요. 거", Script::Spaced},
    {"ko", "인형을 열어요. 인형 속에 또 인형이 있어요.", "인형을 열어요. 인", Script::Spaced},
    {"zh", "宝藏就在这里。挖开、开锁、打开！", "宝藏就在这里。挖开、开锁、打", Script::Ideographic},
    {"zh", "剥开糖纸，但要留下两头的拧结。", "剥开糖纸，但要留下两头的拧", Script::Ideographic},
    {"zh", "睡着的时候，它还是一条毛毛虫...", "睡着的时候，它还是一条毛毛", Script::Ideographic},
    {"zh", "暂时没有可播放的视频，请稍后再试。", "暂时没有可播放的视频，请稍后再", Script::Ideographic},
    {"zh", "你的信。揭开封蜡，掀开封口。", "你的信。揭开封蜡", Script::Ideographic},
    {"ja", "今は動画がありません。しばらくしてからもう一度お試しください。",
     "今は動画がありません。しばらくしてからもう一度お試しくださ", Script::Ideographic},
    {"ja", "新しい消しゴムをどうぞ！", "新しい消しゴムをどう", Script::Ideographic},
    {"ja", "いいえ、けっこうです", "いいえ、けっこうで", Script::Ideographic},
    {"ja", "ちょっと待ってね", "ちょっと待", Script::Ideographic},
    {"ja", "宝はここだ。掘って、鍵を外して、開けよう！", "宝はここだ", Script::Ideographic},
    {"vi", "Có thư cho bạn. Bóc dấu niêm, mở nắp phong bì.", "Có thư cho bạn. Bóc dấu ni", Script::Spaced},
    {"ru", "Тебе письмо. Сломай печать, открой клапан.", "Тебе письмо. Сломай печ", Script::Spaced},
    {"id", "Tidak, terima kasih", "Tidak, terima ka", Script::Spaced},
};

std::shared_ptr<Font> FontFor(const std::string& lang) { return Font::ForLanguage(lang == "zh" ? "zh-cn" : lang); }

}  // namespace

// Each broken case, laid out at its old width: breaks only where the script allows them,
// no closing mark starting a line (nor opening mark ending one), no last line of one or
// two signs, nothing lost and no line wider than the box.
TEST(TextLayout, BreaksLinesByEachScriptsRules) {
    for (const BreakCase& c : kBreakCases) {
        SCOPED_TRACE(std::string(c.lang) + ": " + c.text);
        auto font = FontFor(c.lang);
        ASSERT_TRUE(font);
        TextBox box;
        box.px = box.minPx = kPx;
        box.width = float(font->TextWidth(kPx, c.firstLineBefore));
        box.lang = c.lang;
        const TextLayout l = LayOutText(*font, c.text, box);
        const std::u32string text = DecodeUtf8(c.text);
        ASSERT_GE(l.lines.size(), 2u);
        EXPECT_FALSE(l.wordCut);
        std::u32string rebuilt;
        for (size_t i = 0; i < l.lines.size(); ++i) {
            const TextLine& line = l.lines[i];
            const std::u32string shown = DecodeUtf8(line.text);
            EXPECT_LE(float(line.width), box.width) << line.text;
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown, text.substr(line.begin, line.end - line.begin));
            rebuilt +=
                text.substr(line.begin, (i + 1 < l.lines.size() ? l.lines[i + 1].begin : text.size()) - line.begin);
            if (i == 0) continue;
            const char32_t before = text[line.begin - 1], first = shown.front();
            if (c.script == Script::Spaced) {
                EXPECT_EQ(before, U' ') << "line " << i << " starts inside a word: " << line.text;
            } else {
                EXPECT_EQ(kClosing.find(first), std::u32string::npos) << line.text;
                EXPECT_EQ(kSmallKana.find(first), std::u32string::npos) << line.text;
                EXPECT_EQ(kOpening.find(before), std::u32string::npos) << line.text;
            }
        }
        EXPECT_EQ(rebuilt, text);
        if (c.script == Script::Ideographic) {
            EXPECT_GE(DecodeUtf8(l.lines.back().text).size(), 3u) << l.lines.back().text;
        }
    }
}

TEST(TextLayout, KoreanBreaksOnlyAtSpacesWhereOtherScriptsBreakBetweenSigns) {
    const std::u32string ko = U"봉인을 떼고";
    EXPECT_EQ(LineBreaks(ko, "ko"), (std::vector<size_t>{4, 6}));
    // The same syllables in a Chinese or unnamed context may break anywhere.
    EXPECT_GT(LineBreaks(ko, "zh-cn").size(), 2u);
    EXPECT_EQ(LineBreaks(U"", "ko"), std::vector<size_t>{});
    // Explicit breaks are the layout's: a paragraph per "\n", and "\r\n" breaks once.
    auto font = Font::ForLanguage("en");
    TextBox box;
    box.px = box.minPx = kPx;
    const TextLayout l = LayOutText(*font, "a b\r\nc\n\nd", box);
    ASSERT_EQ(l.lines.size(), 4u);
    EXPECT_EQ(l.lines[0].text, "a b");
    EXPECT_EQ(l.lines[1].text, "c");
    EXPECT_EQ(l.lines[2].text, "");
    EXPECT_EQ(l.height, l.lineHeight * 3 + l.fontHeight);
}

// Fitting, by the kind of box: a paragraph wraps at its size while it fits, a label keeps
// to one line while it fits; one that overflows takes the largest size that fits on one
// line, else the largest that fits wrapped, never under the minimum.
TEST(TextLayout, FitsItsBoxByShrinkingFirstThenWrapping) {
    auto font = Font::ForLanguage("en");
    const Font::Metrics m = font->MetricsAt(kPx);
    const float natural = float(font->TextWidth(kPx, "Tidak, terima kasih"));
    struct Case {
        const char* what;
        const char* text;
        bool wrap;
        float width;  // fraction of the text's one-line width at kPx
        float lines;  // box height in lines at kPx
        int minPx;
        size_t wantLines;
        bool shrunk, fits, cut;
    };
    const Case cases[] = {
        {"fits as it is", "Tidak, terima kasih", true, 1.0f, 1, 30, 1, false, true, false},
        {"a paragraph wraps in a box for two lines", "Tidak, terima kasih", true, 0.8f, 2.1f, 30, 2, false, true,
         false},
        {"a label shrinks there instead", "Tidak, terima kasih", false, 0.8f, 2.1f, 30, 1, true, true, false},
        {"a paragraph too tall shrinks onto one line", "Tidak, terima kasih", true, 0.9f, 1.2f, 30, 1, true, true,
         false},
        {"a label takes a second line when shrinking is not enough", "Tidak, terima kasih", false, 0.6f, 2.0f, 30, 2,
         true, true, false},
        {"never under the minimum", "Tidak, terima kasih", false, 0.6f, 1.2f, 36, 2, true, false, false},
        {"one word too long is cut and said", "Freischaltenfreischalten", true, 0.3f, 1.2f, 36, 3, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextBox box;
        box.px = kPx;
        box.minPx = c.minPx;
        box.wrap = c.wrap;
        box.width = std::floor(natural * c.width);
        box.height = std::floor(float(m.lineSkip) * (c.lines - 1) + float(m.height));
        box.lang = "id";
        const TextLayout l = LayOutText(*font, c.text, box);
        EXPECT_EQ(l.fits, c.fits);
        EXPECT_EQ(l.wordCut, c.cut);
        EXPECT_EQ(l.px < kPx, c.shrunk) << l.px;
        EXPECT_GE(l.px, c.minPx);
        if (c.fits) {
            EXPECT_EQ(l.lines.size(), c.wantLines);
            EXPECT_LE(float(l.width), box.width);
            EXPECT_LE(float(l.height), box.height);
            // The largest size that fits: one pixel more would not.
            if (l.px < kPx) {
                TextBox bigger = box;
                bigger.px = bigger.minPx = l.px + 1;
                bigger.wrap = l.lines.size() > 1;
                EXPECT_FALSE(LayOutText(*font, c.text, bigger).fits);
            }
        } else {
            EXPECT_EQ(l.px, c.minPx);
            EXPECT_GE(l.lines.size(), c.wantLines);
        }
    }
}

// A Font keeps one face and switches its size: whatever sizes came before, it measures
// and draws as a face freshly opened at that size.
TEST(TextLayout, OneFaceSwitchedBetweenSizesMeasuresAsFreshOnes) {
    const std::string s = "Wavy 今日は 봉인을 떼고 ffi";
    for (const char* lang : {"en", "ja", "ko"}) {
        auto font = Font::ForLanguage(lang);
        for (int px : {13, 66, 38, 50, 37, 66, 13}) {
            TTF_Font* fresh = TTF_OpenFontIndex(font->file().c_str(), px, font->faceIndex());
            ASSERT_TRUE(fresh);
            TTF_SetFontHinting(fresh, TTF_HINTING_LIGHT);
            int w = 0, h = 0;
            TTF_SizeUTF8(fresh, s.c_str(), &w, &h);
            EXPECT_EQ(font->TextWidth(px, s), w) << lang << " " << px;
            EXPECT_EQ(font->MetricsAt(px).lineSkip, TTF_FontLineSkip(fresh));
            EXPECT_EQ(font->MetricsAt(px).height, TTF_FontHeight(fresh));
            SDL_Surface* a = TTF_RenderUTF8_Blended(font->AtSize(px), s.c_str(), {255, 255, 255, 255});
            SDL_Surface* b = TTF_RenderUTF8_Blended(fresh, s.c_str(), {255, 255, 255, 255});
            ASSERT_TRUE(a && b);
            EXPECT_TRUE(a->w == b->w && a->h == b->h &&
                        std::equal(static_cast<uint8_t*>(a->pixels), static_cast<uint8_t*>(a->pixels) + a->pitch * a->h,
                                   static_cast<uint8_t*>(b->pixels)))
                << lang << " " << px << " draws otherwise";
            SDL_FreeSurface(a);
            SDL_FreeSurface(b);
            TTF_CloseFont(fresh);
        }
    }
}
