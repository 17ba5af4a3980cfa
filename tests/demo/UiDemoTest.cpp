// The UI demo scene: one line in each of the game's languages, drawn with its font.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "demo/UiDemo.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

using namespace eng;

namespace {

class UiDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Graphics::SetScreenSize(540, 960);
        ui::Init();
    }
    void TearDown() override {
        Engine::Get().Reset();
        ui::Shutdown();
    }
};

}  // namespace

TEST(UiDemoFonts, EveryGameLanguageHasEveryGlyphOfItsSample) {
    const auto& lines = scr::DemoLanguageLines();
    ASSERT_EQ(lines.size(), 13u);
    for (const auto& l : lines) {
        SCOPED_TRACE(l.lang);
        std::shared_ptr<Font> f = Font::ForLanguage(l.lang);
        ASSERT_TRUE(f && f->valid());
        TTF_Font* tf = f->AtSize(24);
        ASSERT_NE(tf, nullptr);
        for (char32_t cp : DecodeUtf8(l.text))
            EXPECT_TRUE(TTF_GlyphIsProvided32(tf, Uint32(cp)))
                << "U+" << std::hex << uint32_t(cp) << " in " << f->file();
        EXPECT_TRUE(f->MissingGlyphs(l.text).empty());
    }
    // Latin, Cyrillic and Vietnamese get the nicer Latin face; Japanese its own, Chinese and
    // Korean the Chinese one.
    EXPECT_EQ(Font::ForLanguage("vi")->familyName(), "DejaVu Sans");
    EXPECT_EQ(Font::ForLanguage("ru")->familyName(), "DejaVu Sans");
    EXPECT_EQ(Font::ForLanguage("ja")->familyName(), "IPAexGothic");
    EXPECT_NE(Font::ForLanguage("zh-cn")->file().find("wqy"), std::string::npos);
    // The check itself can fail: the Latin face has no kana.
    EXPECT_FALSE(Font::ForLanguage("en")->MissingGlyphs("絵あ").empty());
    EXPECT_EQ(Font::ForLanguage("ko"), Font::ForLanguage("zh-cn"));  // one shared face
}

// Renders the demo scene and leaves the picture in the build folder for a look.
TEST_F(UiDemoTest, TheSceneDrawsEveryLanguageLine) {
    scr::RegisterUiDemoScene();
    SceneManager::LoadScene("ui-demo");
    for (int i = 0; i < 30; ++i) Engine::Get().Step(1.0f / 60);
    const auto texts = FindObjectsOfType<Text>();
    int languageLines = 0;
    for (Text* t : texts) {
        if (t->gameObject()->name().rfind("Line ", 0) != 0) continue;
        ++languageLines;
        EXPECT_TRUE(t->font()->MissingGlyphs(t->text()).empty()) << t->text();
    }
    EXPECT_EQ(languageLines, 13);
    auto* anim = FindObjectOfType<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_GT(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f);
    RenderTexture frame(540, 960);
    frame.Create();
    Canvas::RenderAll(frame);
    for (Text* t : texts) {
        if (t->gameObject()->name().rfind("Line ", 0) == 0) {
            EXPECT_GT(t->renderedSize().x, 100) << t->text();
        }
    }
    const std::string out = std::string(SCRUBLA_BUILD_DIR) + "/ui-demo.png";
    EXPECT_TRUE(SavePNG(frame, out));
}
