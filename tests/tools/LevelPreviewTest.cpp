// level-preview renders a level's start and every solved stage, a contact sheet, and the
// build has already put one level-select icon per catalogue entry into the content.
#include <stb/stb_image.h>

#include <nlohmann/json.hpp>

#include "app/GameBinary.h"

namespace {

using scrubla_test::GameBinary;
using scrubla_test::Outcome;
using scrubla_test::ReadAll;
namespace fs = std::filesystem;

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
};
// Four channels are forced, so px holds w * h * 4 bytes whatever the PNG stores. A file that
// cannot be opened leaves the size at 0 and px empty, and the size checks in the tests then fail.
Image Load(const fs::path& p) {
    Image im;
    int n = 0;
    unsigned char* d = stbi_load(p.c_str(), &im.w, &im.h, &n, 4);
    if (d) im.px.assign(d, d + size_t(im.w) * im.h * 4);
    stbi_image_free(d);
    return im;
}

class LevelPreview : public GameBinary {};

TEST_F(LevelPreview, RendersEveryStageOfALevelAndAContactSheet) {
    const fs::path out = dir / "previews";
    Outcome r = Run({SCRUBLA_PREVIEW_BINARY, "--out", out.string(), "--level", "1", "--level", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("2 levels into"), std::string::npos) << r.out;
    for (const char* name : {"level_01_start.png", "level_01_stage_1.png", "level_03_start.png", "contact_sheet.png"})
        EXPECT_TRUE(fs::exists(out / name)) << name;
    // Each solved stage changes the picture: the last one differs from the start.
    std::vector<fs::path> stages;
    // Stage files are numbered from 1 without gaps, so the first missing number ends the list and
    // the last entry is the picture with the most stages solved.
    for (int s = 1; fs::exists(out / ("level_03_stage_" + std::to_string(s) + ".png")); ++s)
        stages.push_back(out / ("level_03_stage_" + std::to_string(s) + ".png"));
    ASSERT_FALSE(stages.empty());
    const Image start = Load(out / "level_03_start.png"), solved = Load(stages.back());
    // Vectors of different sizes always compare unequal, so the widths must match before the pixel
    // comparison means anything; two missing files would match at 0, which the next assertion
    // rules out.
    ASSERT_EQ(start.w, solved.w);
    ASSERT_GT(start.w, 0);
    EXPECT_NE(start.px, solved.px);
    EXPECT_GT(Load(out / "contact_sheet.png").w, start.w / 2);

    // A word that is no number is refused while the arguments are parsed, with code 2 rather than
    // the 1 that a failed level gives.
    Outcome bad = Run({SCRUBLA_PREVIEW_BINARY, "--level", "zero"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("--level"), std::string::npos) << bad.err;
}

TEST_F(LevelPreview, TheBuildMadeAnIconForEveryCatalogueEntry) {
    const auto index = nlohmann::json::parse(ReadAll(SCRUBLA_BUILD_DIR "/content/levels/level_index.json"));
    for (int icon : index["levelIconIndices_Config_1"]) {
        const Image im = Load(SCRUBLA_BUILD_DIR "/content/art/level_icons/icon_" + std::to_string(icon) + ".png");
        EXPECT_EQ(im.w, 192) << icon;
        EXPECT_EQ(im.h, 208) << icon;
    }
}

}  // namespace
