/*
 * Loads the shipped localisation template, lets its manager build fonts and texts, and walks
 * through the languages asking each one's font for glyphs it lacks. It then draws a few ideographs
 * with the Japanese and the Chinese font and compares the pixels, since a font can have a glyph
 * for a code point and still show the other language's form.
 */
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TextAsset.h"
#include "engine/gfx/Gfx.h"
#include "engine/ui/Font.h"
#include "engine/ui/Ui.h"
#include "localization/LocalizationRegistration.h"
#include "localization/LocalizeManager.h"
#include "localization/LocalizeTable.h"

using namespace scr;

namespace {

// The glyph's coverage, cropped to its ink, one byte a pixel.
std::vector<uint8_t> GlyphInk(eng::Font& font, char32_t c, int px, int& w, int& h) {
    // A failed render gives an empty result and leaves w and h as the caller set them.
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font.AtSize(px), Uint32(c), SDL_Color{255, 255, 255, 255});
    if (!s) return {};
    SDL_LockSurface(s);
    auto alpha = [&](int x, int y) {
        // The pitch is in bytes and a pixel is four of them, hence the division; in a blended
        // SDL_ttf surface alpha is the top byte.
        return uint8_t(static_cast<const uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)] >> 24);
    };
    // The box starts inside out, so the first inked pixel sets all four edges. With no ink at all
    // it stays that way, the copying loops don't run and the result is empty.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (alpha(x, y) > 64)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    // Holds 1 for alpha above 64 and 0 otherwise, so faint smoothing at the edges does not count
    // as a difference.
    std::vector<uint8_t> ink;
    w = x1 - x0 + 1, h = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) ink.push_back(alpha(x, y) > 64 ? 1 : 0);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return ink;
}

}  // namespace

// The shipped manager names the table and one font per language; every text of every
// language must draw with that language's font, no missing glyph anywhere.
TEST(ShippedLanguages, EveryTextDrawsWithItsLanguageFont) {
    eng::Engine::Get().Reset();
    eng::Assets::SetContentDir(std::string(SCRUBLA_BUILD_DIR) + "/content");
    eng::gfx::Init();
    eng::ui::Init();
    RegisterLocalizationComponents();

    // Capturing starts before the load, so a template that fails can show its reason, and the
    // error count below covers loading as well as both builds.
    eng::LogCapture log;
    auto tpl = eng::Assets::Load<eng::Template>("localization/localize_manager.json");
    ASSERT_TRUE(tpl) << (log.lines().empty() ? "" : log.lines().front().text);
    eng::GameObject* go = tpl->Instantiate();
    ASSERT_NE(go, nullptr);
    auto* manager = go->GetComponent<LocalizeManager>();
    ASSERT_NE(manager, nullptr);
    manager->BuildFontData();
    manager->BuildLanguageData();
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 0);

    // The raw cells are needed here, not the manager's lookup. The callback is empty because
    // faulty lines have already been logged as errors by the build.
    auto rows = ParseLocalizeTable(manager->textAsset->text, [](size_t, const std::vector<std::string>&) {});
    // The value serves as language and as column number; it starts at ENGLISH because column 0
    // holds the keys.
    for (int lang = static_cast<int>(LanguageType::ENGLISH); lang <= static_cast<int>(LanguageType::INDONESIAN);
         ++lang) {
        manager->SetCurrentLanguage(static_cast<LanguageType>(lang));
        auto font = manager->GetFont();
        ASSERT_TRUE(font) << "no font for language " << lang;
        for (const auto& row : rows) {
            const std::u32string missing = font->MissingGlyphs(row[static_cast<size_t>(lang)]);
            EXPECT_TRUE(missing.empty()) << "language " << lang << ", key " << row[0] << ": " << missing.size()
                                         << " missing glyphs";
        }
    }

    // Japanese and Chinese share their ideographs' code points but not their forms (今 has
    // a short slanted stroke in Japanese, a level one in Chinese): each needs its own face.
    manager->SetCurrentLanguage(LanguageType::JAPANESE);
    auto ja = manager->GetFont();
    manager->SetCurrentLanguage(LanguageType::CHINESE);
    auto zh = manager->GetFont();
    ASSERT_TRUE(ja && zh);
    EXPECT_NE(ja->familyName(), zh->familyName());
    for (char32_t c : {U'今', U'直', U'骨'}) {
        int jw = 0, jh = 0, zw = 0, zh2 = 0;
        // Both are drawn at the same 64 pixels, so a difference comes from the face and not from
        // the scale.
        const auto jInk = GlyphInk(*ja, c, 64, jw, jh), zInk = GlyphInk(*zh, c, 64, zw, zh2);
        ASSERT_FALSE(jInk.empty());
        // The sizes are compared too, because a flat list of pixels does not say where its rows
        // end.
        EXPECT_FALSE(jw == zw && jh == zh2 && jInk == zInk)
            << "U+" << std::hex << uint32_t(c) << " draws alike in both faces";
    }
    eng::Engine::Get().Reset();
    eng::ui::Shutdown();
}
