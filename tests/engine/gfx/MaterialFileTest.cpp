// Material files with values of the wrong kind: one clear reason, no material, no abort.
#include <filesystem>
#include <fstream>

#include "GfxFixture.h"
#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "support/TempDir.h"

namespace {

class MaterialFileTest : public GfxTest {};

// Each text overwrites the same file and is loaded again. Load must return null and log exactly
// one line that names both the file and the bad field.
TEST_F(MaterialFileTest, WrongKindsAreOneReasonNamingTheField) {
    struct Case {
        const char* text;
        // Text the log line must contain: the quoted key, with its parent for a nested one, or the
        // position when the JSON itself doesn't parse.
        const char* field;
    };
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
        // The path is the same in each round, so the cache is emptied to make Load read the new
        // text.
        eng::Assets::ClearCache();
        eng::LogCapture cap;
        EXPECT_EQ(eng::Assets::Load<eng::Material>("m.mat.json"), nullptr);
        // Fatal on purpose, since the next lines index lines()[0].
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_NE(cap.lines()[0].text.find("m.mat.json"), std::string::npos) << cap.lines()[0].text;
        EXPECT_NE(cap.lines()[0].text.find(c.field), std::string::npos) << cap.lines()[0].text;
    }
    std::ofstream(dir.path + "/m.mat.json") << R"({"shader": "brush"})";
    eng::Assets::ClearCache();
    EXPECT_NE(eng::Assets::Load<eng::Material>("m.mat.json"), nullptr);
}

}  // namespace
