#include <gtest/gtest.h>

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

// The shipped manager names the table and one font per language; every text of every
// language must draw with that language's font, no missing glyph anywhere.
TEST(ShippedLanguages, EveryTextDrawsWithItsLanguageFont) {
    eng::Engine::Get().Reset();
    eng::Assets::SetContentDir(std::string(SCRUBLA_BUILD_DIR) + "/content");
    eng::gfx::Init();
    eng::ui::Init();
    RegisterLocalizationComponents();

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

    auto rows = ParseLocalizeTable(manager->textAsset->text, [](size_t, const std::vector<std::string>&) {});
    for (int lang = static_cast<int>(LanguageType::ENGLISH); lang <= static_cast<int>(LanguageType::INDONESIAN); ++lang) {
        manager->SetCurrentLanguage(static_cast<LanguageType>(lang));
        auto font = manager->GetFont();
        ASSERT_TRUE(font) << "no font for language " << lang;
        for (const auto& row : rows) {
            const std::u32string missing = font->MissingGlyphs(row[static_cast<size_t>(lang)]);
            EXPECT_TRUE(missing.empty()) << "language " << lang << ", key " << row[0] << ": "
                                         << missing.size() << " missing glyphs";
        }
    }
    eng::Engine::Get().Reset();
    eng::ui::Shutdown();
}
