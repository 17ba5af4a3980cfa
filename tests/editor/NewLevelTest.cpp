// --new-level on a content folder of its own: the build's content with its own levels/,
// scenes/, language table and art/levels/ holding only the new level's SVGs. What it
// makes is read back the way the game and the level check read it.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "app/SceneList.h"
#include "editor/LevelFile.h"
#include "editor/NewLevel.h"
#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "levelcheck/LevelCheck.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace scr;

std::string Read(const fs::path& p) {
    std::string s;
    EXPECT_TRUE(ReadWholeFile(p.string(), s)) << p;
    return s;
}

void Write(const fs::path& p, const std::string& text) {
    std::string err;
    ASSERT_TRUE(WriteWholeFile(p.string(), text, &err)) << err;
}

// Links every entry of `from` into `to`, but copies the ones in `copied` and leaves out
// the ones in `skipped`.
void Mirror(const fs::path& from, const fs::path& to, std::set<std::string> copied, std::set<std::string> skipped) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
        const std::string name = e.path().filename().string();
        if (name == ".source" || skipped.count(name)) continue;
        if (copied.count(name))
            fs::copy(e.path(), to / name, fs::copy_options::recursive);
        else
            fs::create_symlink(e.path(), to / name);
    }
}

const char* kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-100 -50 200 100"><rect x="-100" y="-50" width="200" height="100"/></svg>)";
const char* kLayers[] = {"kite_back", "kite_target1", "kite_step1", "kite_target2"};

// The build's content with its own levels/, scenes/ and language table, and art/levels/
// holding only the new level's SVGs; the engine set up on it.
struct Scaffolding {
    TempDir dir;
    fs::path root = fs::path(dir.path) / "content";
    // `dropped`: catalogue entries dropped first, to leave room in its last sub-scene.
    explicit Scaffolding(size_t dropped) {
        const fs::path built = fs::path(SCRUBLA_BUILD_DIR) / "content";
        Mirror(built, root, {"levels", "scenes", "localization"}, {"art"});
        Mirror(built / "art", root / "art", {}, {"levels"});
        fs::remove_all(root / "levels/.editing");
        fs::create_directories(root / "art/levels");
        for (const char* layer : kLayers) Write(root / "art/levels" / (std::string(layer) + ".svg"), kSvg);
        if (dropped) {
            // From the catalogue and from the last sub-scene's pool alike.
            auto index = nlohmann::json::parse(Read(root / "levels/level_index.json"));
            const fs::path pool =
                root / ("levels/pool_" + std::to_string(index["subsceneIndices"].back().get<int>()) + ".json");
            for (auto& [key, list] : index.items()) list.erase(list.end() - long(dropped), list.end());
            Write(root / "levels/level_index.json", index.dump(2));
            auto levels = nlohmann::json::parse(Read(pool));
            auto& list = levels["levelPrefabs_1"];
            list.erase(list.end() - long(dropped), list.end());
            Write(pool, levels.dump(2));
        }
        eng::Assets::SetContentDir(root.string());
        RegisterModules();
    }
    ~Scaffolding() {
        eng::Engine::Get().Reset();
        ShutdownModules();
    }
};

TEST(NewLevel, TakesTheNextFreePlaceAndItsTextsWaitToBeWritten) {
    struct Case {
        const char* what;
        size_t dropped;  // catalogue entries dropped before scaffolding
        bool newSubscene;
    };
    for (const Case& c :
         {Case{"a full last sub-scene: a new one", 0, true}, Case{"room in the last sub-scene", 1, false}}) {
        SCOPED_TRACE(c.what);
        Scaffolding s(c.dropped);
        const Catalogue before = ReadCatalogue();
        ASSERT_TRUE(before.problems.empty()) << before.problems.front();
        ASSERT_FALSE(before.levels.empty());
        int design = 0;
        for (const auto& e : before.levels) design = std::max(design, DesignIdOf(e.templatePath));
        for (const auto& e : fs::directory_iterator(s.root / "levels"))
            design = std::max(design, DesignIdOf("levels/" + e.path().filename().string()));
        const int lastSub = before.levels.back().subscene;
        int inLast = 0;
        for (const auto& e : before.levels) inLast += e.subscene == lastSub;
        ASSERT_EQ(inLast, c.newSubscene ? 10 : 9);

        ASSERT_EQ(MakeNewLevel("kite", "Who flies whom?"), 0);

        const Catalogue after = ReadCatalogue();
        EXPECT_TRUE(after.problems.empty()) << after.problems.front();
        ASSERT_EQ(after.levels.size(), before.levels.size() + 1);
        const CatalogueEntry& made = after.levels.back();
        EXPECT_TRUE(made.problem.empty()) << made.problem;
        EXPECT_EQ(DesignIdOf(made.templatePath), design + 1);
        EXPECT_EQ(made.iconIndex, design);
        EXPECT_EQ(made.subscene, c.newSubscene ? lastSub + 1 : lastSub);
        EXPECT_EQ(made.position, c.newSubscene ? 0 : 9);
        for (size_t i = 0; i < before.levels.size(); ++i)
            EXPECT_EQ(after.levels[i].templatePath, before.levels[i].templatePath) << "level " << i + 1 << " moved";

        // Its stages name masks and steps that are objects of the level, and the sprite
        // files it names exist.
        const auto tpl = nlohmann::json::parse(Read(s.root / made.templatePath));
        std::set<std::string> objects;
        for (const auto& child : tpl["children"])
            objects.insert(tpl["name"].get<std::string>() + "/" + child["name"].get<std::string>());
        const auto& stages = tpl["components"][0]["stages"];
        ASSERT_EQ(stages.size(), 2u);
        for (const auto& st : stages) {
            for (const char* key : {"rendererMasks", "hintMasks"})
                for (const auto& m : st[key]) EXPECT_TRUE(objects.count(m.get<std::string>())) << m;
            if (st.contains("objectEnabled")) {
                EXPECT_TRUE(objects.count(st["objectEnabled"].get<std::string>())) << st["objectEnabled"];
            }
        }
        const auto missing = MissingAssets(made.templatePath);
        EXPECT_TRUE(missing.empty()) << missing.front();

        // English as given; the other twelve reported until written.
        {
            DescriptionCheck texts;
            const auto problems = texts.Problems(design + 1);
            ASSERT_EQ(problems.size(), 12u) << (problems.empty() ? "" : problems.front());
            for (const auto& p : problems) EXPECT_NE(p.find("is not written yet"), std::string::npos) << p;
        }
        EXPECT_NE(Read(s.root / "localization/language_table.tsv")
                      .find("\n" + std::to_string(design + 1) + "\tWho flies whom?\t"),
                  std::string::npos);

        // Once more: it refuses and changes nothing.
        const std::string index = Read(s.root / "levels/level_index.json");
        const std::string table = Read(s.root / "localization/language_table.tsv");
        EXPECT_EQ(MakeNewLevel("kite", "again"), 2);
        EXPECT_EQ(Read(s.root / "levels/level_index.json"), index);
        EXPECT_EQ(Read(s.root / "localization/language_table.tsv"), table);
    }
}

}  // namespace
