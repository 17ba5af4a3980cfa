// The shipped catalogue as a whole: the designed levels, at most ten to a sub-scene and in
// sub-scene order, design ids rising along the catalogue (each the key of its description),
// described in every language, and drawn with art of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "LevelRig.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "localization/LocalizeTable.h"

namespace leveltest {
namespace {

using namespace eng;
using namespace scr;

// Every "sprite" value anywhere under a template node.
void SpritesOf(const nlohmann::json& node, std::set<std::string>& out) {
    if (node.is_object()) {
        for (auto& [k, v] : node.items()) {
            // The walk goes on into the value as well, which ends at once for a string. Collecting
            // into a set means a sprite used twice in one level counts once.
            if (k == "sprite" && v.is_string()) out.insert(v.get<std::string>());
            SpritesOf(v, out);
        }
    } else if (node.is_array()) {
        for (const auto& v : node) SpritesOf(v, out);
    }
}

TEST(LevelCatalogue, EveryLevelDescribedInEveryLanguageWithArtOfItsOwn) {
    LevelRig rig;
    rig.SetUp();
    ASSERT_TRUE(rig.index);
    const int levels = rig.index->MaxLevel();
    ASSERT_GT(levels, 20) << "the wrap-around replays levels 21 on";
    // A sub-scene's levels follow one another, their positions in its list counting from 0.
    std::map<int, int> perScene;
    for (int i = 0; i < levels; ++i) {
        // Entry i belongs to level i + 1, which is the number the messages give.
        const int s = rig.index->subsceneIndices[size_t(i)];
        if (i > 0) {
            EXPECT_GE(s, rig.index->subsceneIndices[size_t(i - 1)]) << "level " << i + 1;
        }
        // A sub-scene not met before starts at 0 in the map, and each level moves it on by one.
        // Sub-scenes 0, 0, 1 therefore need positions 0, 1, 0. After the loop the map holds the
        // number of levels in each.
        EXPECT_EQ(rig.index->subIndices[size_t(i)], perScene[s]++) << "level " << i + 1;
    }
    for (const auto& [s, count] : perScene) EXPECT_LE(count, 10) << "sub-scene " << s;
    // A shared icon shrinks the set: icons 4, 7, 4 leave two values for three levels.
    EXPECT_EQ(
        std::set<int>(rig.index->levelIconIndices_Config_1.begin(), rig.index->levelIconIndices_Config_1.end()).size(),
        size_t(levels));

    std::ifstream in(std::string(SCRUBLA_SOURCE_DIR) + "/content/localization/language_table.tsv", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Rows are found by their first column, and a later row with the same key replaces the earlier
    // one.
    std::map<std::string, std::vector<std::string>> table;
    for (auto& row : ParseLocalizeTable(text.str(), [](size_t, const std::vector<std::string>&) {}))
        table[row[0]] = row;

    std::map<std::string, int> artOwner;
    // lastId starts at 0, so the first design id must be at least 1.
    int multiStage = 0, lastId = 0;
    for (int designed = 1; designed <= levels; ++designed) {
        SCOPED_TRACE("level " + std::to_string(designed));
        LevelController* level = rig.Open(designed);
        ASSERT_TRUE(level);
        EXPECT_GT(level->designId, lastId) << "design ids rise along the catalogue";
        lastId = level->designId;
        EXPECT_GE(level->StageCount(), 1);
        EXPECT_LE(level->StageCount(), 3);
        if (level->StageCount() > 1) ++multiStage;
        const auto row = table.find(std::to_string(level->designId));
        ASSERT_NE(row, table.end()) << "no description key";
        // One key and 13 texts. The size is asserted because the columns are indexed directly
        // below.
        ASSERT_EQ(row->second.size(), 14u);
        EXPECT_EQ(row->second[1], level->description) << "the template's fallback is the English text";
        for (size_t c = 1; c < 14; ++c) EXPECT_FALSE(row->second[c].empty()) << "column " << c;

        int s = -1, p = -1;
        rig.index->GetLevelIndex(designed, s, p);
        std::string err;
        // The sprite names are read from the template's JSON, not from the objects built above, so
        // the pool is loaded for its documents.
        auto pool = SubLevelPool::LoadFile(Assets::Resolve("levels/pool_" + std::to_string(s) + ".json"), err);
        ASSERT_TRUE(pool) << err;
        std::set<std::string> sprites;
        SpritesOf(pool->levelPrefabs_1[size_t(p)]->document(), sprites);
        EXPECT_GE(sprites.size(), 2u) << "a picture and something to erase";
        for (const auto& sprite : sprites) {
            // emplace leaves an existing entry alone, so for a sprite seen before it still points
            // to the first level that used it, which the message names.
            const auto [it, fresh] = artOwner.emplace(sprite, designed);
            EXPECT_TRUE(fresh) << sprite << " is level " << it->second << "'s art";
        }
        Destroy(level->gameObject());
        rig.Step();
    }
    EXPECT_GE(multiStage, 6) << "several levels tell a story in stages";
    rig.TearDown();
}

// A file that cannot be opened gives an empty string, which then fails the caller's match or
// parse.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Level layers share one frame: each sprite's pivot is its SVG's viewBox origin and it is
// rasterised at 200 pixels per unit, so art, objects at (0, 0) and points all agree.
TEST(LevelArt, EverySpritePivotsOnTheViewBoxOriginAtTwoHundredPixelsPerUnit) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(SCRUBLA_SOURCE_DIR) / "content/art/levels";
    // Matches only with the attributes in this order and one space between them. The viewBox
    // origin may be negative, the sizes may not.
    const std::regex box(R"re(width="([\d.]+)" height="([\d.]+)" viewBox="([-\d.]+) ([-\d.]+) ([\d.]+) ([\d.]+)")re");
    int checked = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".svg") continue;
        SCOPED_TRACE(e.path().filename().string());
        std::smatch m;
        const std::string svg = ReadFile(e.path());
        ASSERT_TRUE(std::regex_search(svg, m, box));
        const float w = std::stof(m[1]), h = std::stof(m[2]), vx = std::stof(m[3]), vy = std::stof(m[4]);
        const float vw = std::stof(m[5]), vh = std::stof(m[6]);
        // Two pixels to a viewBox unit, at 200 pixels per world unit, makes 100 viewBox units to a
        // world unit. The tolerance is one pixel, for rounding.
        EXPECT_NEAR(w, 2 * vw, 1.0f);
        EXPECT_NEAR(h, 2 * vh, 1.0f);
        fs::path spritePath = e.path();
        spritePath.replace_extension(".sprite.json");
        // With exceptions turned off, bad JSON gives a value that is no object, so the next line
        // fails with the file's path.
        const auto sprite = nlohmann::json::parse(ReadFile(spritePath), nullptr, false);
        ASSERT_TRUE(sprite.is_object()) << spritePath;
        EXPECT_EQ(sprite.value("pixelsPerUnit", 0.0f), 200.0f);
        ASSERT_TRUE(sprite.contains("pivot"));
        EXPECT_NEAR(sprite["pivot"][0].get<float>(), -vx / vw, 1e-3f);
        // SVG counts y downwards and the pivot is measured from the bottom edge. With vy = -100
        // and vh = 400 the origin is 100 below the top and 300 above the bottom, so the pivot is
        // 300 / 400 = 0.75.
        EXPECT_NEAR(sprite["pivot"][1].get<float>(), (vy + vh) / vh, 1e-3f);
        ++checked;
    }
    // Without a least count, a folder with no SVG in it would pass the test unchecked.
    EXPECT_GT(checked, 48);
}

}  // namespace
}  // namespace leveltest
