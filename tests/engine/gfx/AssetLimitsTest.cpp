// Asset files with values of the wrong kind or sizes past the bounds: one clear reason,
// no asset, no abort.
#include <filesystem>
#include <fstream>

#include "GfxFixture.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture.h"
#include "support/TempDir.h"

namespace {

class AssetLimitsTest : public GfxTest {};

TEST_F(AssetLimitsTest, MaterialValuesOfTheWrongKindAreOneReasonNamingTheField) {
    struct Case {
        const char* text;
        const char* field;
    };
    // The first four texts are whole JSON and fail on one field, a nested one being named by its
    // dotted path. The last breaks off inside the object, so its reason gives a position instead
    // of a field.
    const Case cases[] = {
        {R"({"shader": 5})", "\"shader\""},
        {R"({})", "\"shader\""},
        {R"({"shader": "brush", "floats": [1]})", "\"floats\""},
        {R"({"shader": "brush", "textures": {"_MainTex": 3}})", "\"textures._MainTex\""},
        {R"({"shader": "brush",)", "line 1, column "},
    };
    TempDir dir;
    eng::Assets::SetContentDir(dir.path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(dir.path + "/m.mat.json") << c.text;
        // Each case rewrites the same path, so the cache is emptied to make the load read the new
        // text.
        eng::Assets::ClearCache();
        eng::LogCapture cap;
        EXPECT_EQ(eng::Assets::Load<eng::Material>("m.mat.json"), nullptr);
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_NE(cap.lines()[0].text.find("m.mat.json"), std::string::npos) << cap.lines()[0].text;
        EXPECT_NE(cap.lines()[0].text.find(c.field), std::string::npos) << cap.lines()[0].text;
    }
    // The same path with a good value loads, so the nulls above come from the values and not from
    // the folder or the name.
    std::ofstream(dir.path + "/m.mat.json") << R"({"shader": "brush"})";
    eng::Assets::ClearCache();
    EXPECT_NE(eng::Assets::Load<eng::Material>("m.mat.json"), nullptr);
}

TEST_F(AssetLimitsTest, TexturesAndTargetsPastTheLargestSideAreRefused) {
    TempDir dir;
    eng::Assets::SetContentDir(dir.path);
    // One texel past the limit and exactly on it; a height of 1 keeps both pictures small. Saving
    // has no such limit, so the refusal belongs to the load.
    ASSERT_TRUE(eng::SavePNG(eng::Texture2D(eng::kMaxTextureSize + 1, 1), dir.path + "/wide.png"));
    ASSERT_TRUE(eng::SavePNG(eng::Texture2D(eng::kMaxTextureSize, 1), dir.path + "/fits.png"));
    std::string why;
    EXPECT_EQ(eng::Assets::Load<eng::Texture2D>("wide.png", &why), nullptr);
    EXPECT_NE(why.find("8193 x 1, larger than the 8192 x 8192"), std::string::npos) << why;
    EXPECT_NE(eng::Assets::Load<eng::Texture2D>("fits.png"), nullptr);

    // Each side is the largest int, so their product does not fit in 32 bits. Create must return
    // false and leave the target empty.
    eng::RenderTexture huge(2147483647, 2147483647, 0, eng::TextureFormat::R8);
    EXPECT_FALSE(huge.Create());
    EXPECT_TRUE(huge.empty());
}

TEST_F(AssetLimitsTest, ParticleCountsPastTheBoundAreATemplateError) {
    for (const char* field : {R"("burstCount": 2147483647)", R"("maxParticles": 100001)", R"("burstCount": -1)"}) {
        eng::LogCapture cap;
        auto tpl = eng::Template::Parse(
            std::string(R"({"name": "Confetti", "components": [{"type": "ParticleSystem", )") + field + "}]}",
            "scenes/win.json");
        // Parsing accepts the counts; the range is checked on Instantiate, which logs the one
        // line.
        ASSERT_TRUE(tpl);
        EXPECT_EQ(tpl->Instantiate(), nullptr) << field;
        ASSERT_EQ(cap.lines().size(), 1u) << field;
        EXPECT_NE(cap.lines()[0].text.find("expected 0 to 100000 particles"), std::string::npos) << cap.lines()[0].text;
    }
}

}  // namespace
