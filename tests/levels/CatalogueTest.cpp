// The shipped catalogue as a whole: 24 designed levels over three sub-scenes, each level
// numbered by its design id, described in every language, and drawn with art of its own.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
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
            if (k == "sprite" && v.is_string()) out.insert(v.get<std::string>());
            SpritesOf(v, out);
        }
    } else if (node.is_array()) {
        for (const auto& v : node) SpritesOf(v, out);
    }
}

TEST(LevelCatalogue, TwentyFourLevelsDescribedInEveryLanguageWithArtOfTheirOwn) {
    LevelRig rig;
    rig.SetUp();
    ASSERT_TRUE(rig.index);
    ASSERT_EQ(rig.index->MaxLevel(), 24);
    std::map<int, int> perScene;
    for (int s : rig.index->subsceneIndices) ++perScene[s];
    EXPECT_EQ(perScene, (std::map<int, int>{{0, 10}, {1, 10}, {2, 4}}));
    EXPECT_EQ(std::set<int>(rig.index->levelIconIndices_Config_1.begin(), rig.index->levelIconIndices_Config_1.end()).size(), 24u);

    std::ifstream in(std::string(SCRUBLA_SOURCE_DIR) + "/content/localization/language_table.tsv", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, std::vector<std::string>> table;
    for (auto& row : ParseLocalizeTable(text.str(), [](const std::string&) {})) table[row[0]] = row;

    std::map<std::string, int> artOwner;
    int multiStage = 0;
    for (int designed = 1; designed <= 24; ++designed) {
        SCOPED_TRACE("level " + std::to_string(designed));
        LevelController* level = rig.Open(designed);
        ASSERT_TRUE(level);
        EXPECT_EQ(level->designId, designed);
        EXPECT_GE(level->StageCount(), 1);
        EXPECT_LE(level->StageCount(), 3);
        if (level->StageCount() > 1) ++multiStage;
        const auto row = table.find(std::to_string(designed));
        ASSERT_NE(row, table.end()) << "no description key";
        ASSERT_EQ(row->second.size(), 14u);
        EXPECT_EQ(row->second[1], level->description) << "the template's fallback is the English text";
        for (size_t c = 1; c < 14; ++c) EXPECT_FALSE(row->second[c].empty()) << "column " << c;

        int s = -1, p = -1;
        rig.index->GetLevelIndex(designed, s, p);
        std::string err;
        auto pool = SubLevelPool::LoadFile(Assets::Resolve("levels/pool_" + std::to_string(s) + ".json"), err);
        ASSERT_TRUE(pool) << err;
        std::set<std::string> sprites;
        SpritesOf(pool->levelPrefabs_1[size_t(p)]->document(), sprites);
        EXPECT_GE(sprites.size(), 2u) << "a picture and something to erase";
        for (const auto& sprite : sprites) {
            const auto [it, fresh] = artOwner.emplace(sprite, designed);
            EXPECT_TRUE(fresh) << sprite << " is level " << it->second << "'s art";
        }
        Destroy(level->gameObject());
        rig.Step();
    }
    EXPECT_GE(multiStage, 6) << "several levels tell a story in stages";
    rig.TearDown();
}

}  // namespace
}  // namespace leveltest
