/*
 * Checks that UTF-8 text survives decoding and encoding, that drawn text lands where its alignment
 * puts it, and that a font asset can be named by language or family. The drawing test renders a
 * canvas into an offscreen target and measures the inked pixels, so it needs no reference image.
 * The engine and the content directory are shared by the whole process, so the tests reset or
 * restore what they touch.
 */
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "UiTestUtil.h"
#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

using namespace eng;

TEST(Fonts, Utf8RoundTripAndMalformedBytes) {
    const std::string s = "aé日😀";
    EXPECT_EQ(DecodeUtf8(s), (std::u32string{U'a', U'é', U'日', U'😀'}));
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(s)), s);
    // E6 opens a three-byte sequence but just one continuation byte follows, so both stray bytes
    // turn into a U+FFFD of their own.
    EXPECT_EQ(DecodeUtf8(std::string("a\xE6\x97", 3)), (std::u32string{U'a', 0xFFFD, 0xFFFD}));
    // C3 wants a continuation byte and '(' is none: the lead is replaced and '(' is kept, not
    // swallowed.
    EXPECT_EQ(DecodeUtf8(std::string("\xC3(", 2)), (std::u32string{0xFFFD, U'('}));
}

TEST(TextRender, DrawsInsideItsRectWithItsAlignmentAndColour) {
    Engine::Get().Reset();
    auto* canvas = uitest::MakeCanvas({200, 100}, 0);
    auto* rt = uitest::MakeRect(canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->SetText("Hi");
    text->SetFontSize(30);
    text->SetColor({1, 0, 0, 1});
    RenderTexture target(400, 200);  // scale 2: 60 px glyphs
    target.Create();
    auto inkBox = [&](Rgba& sum) {
        IntRect box{400, 200, 0, 0};
        sum = Rgba(0);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x) {
                Rgba c = target.GetPixel(x, y);
                if (c.a > 0.5f) {
                    box = box.Union({x, y, x + 1, y + 1});
                    sum += c;
                }
            }
        return box;
    };
    for (TextAnchor a : {TextAnchor::UpperLeft, TextAnchor::MiddleCenter, TextAnchor::LowerRight}) {
        SCOPED_TRACE(int(a));
        text->alignment = a;
        // Without the wipe, ink from the previous alignment would widen this one's box.
        std::fill(target.data(), target.data() + target.byteSize(), uint8_t(0));
        canvas->GetComponent<Canvas>()->Render(target);
        Rgba sum;
        IntRect box = inkBox(sum);
        ASSERT_FALSE(box.empty());
        EXPECT_GT(box.height(), 30);
        EXPECT_LT(box.height(), 70);
        EXPECT_GT(sum.r, 0);
        EXPECT_EQ(sum.g, 0);
        if (a == TextAnchor::UpperLeft) {
            EXPECT_LT(box.xMin, 20);
            // Row 0 is the bottom, so the top of the text has a high y.
            EXPECT_GT(box.yMax, 170);
        } else if (a == TextAnchor::MiddleCenter) {
            EXPECT_NEAR((box.xMin + box.xMax) / 2.0, 200, 8);
            EXPECT_NEAR((box.yMin + box.yMax) / 2.0, 100, 15);
        } else {
            EXPECT_GT(box.xMax, 380);
            EXPECT_LT(box.yMin, 30);
        }
    }
    Engine::Get().Reset();
}

TEST(Fonts, ContentNamesFontsByLanguageFamilyOrFile) {
    ui::Init();
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(SCRUBLA_BUILD_DIR) / "ui-font-fixture";
    fs::create_directories(dir / "fonts");
    // The stream is a temporary, closed and flushed by the end of the statement, before a load
    // reads the file.
    auto write = [&](const char* name, const char* body) { std::ofstream(dir / "fonts" / name) << body; };
    write("ja.font.json", R"({"lang": "ja"})");
    write("vi.font.json", R"({"family": "DejaVu Sans", "lang": "vi"})");
    write("bad.font.json", R"({"size": 3})");
    const std::string previous = Assets::ContentDir();
    Assets::SetContentDir(dir.string());
    // Equality here means the same font object that ForLanguage returns, not a lookalike.
    EXPECT_EQ(Assets::Load<Font>("fonts/ja.font.json"), Font::ForLanguage("ja"));
    EXPECT_EQ(Assets::Load<Font>("fonts/vi.font.json")->familyName(), "DejaVu Sans");
    std::string err;
    EXPECT_EQ(Assets::Load<Font>("fonts/bad.font.json", &err), nullptr);
    EXPECT_NE(err.find("lang"), std::string::npos);
    Assets::SetContentDir(previous);
    LogCapture quiet;
    EXPECT_EQ(Font::FromFile("/nonexistent/font.ttf"), nullptr);
    EXPECT_TRUE(quiet.Contains("cannot open"));
    ui::Shutdown();
}
