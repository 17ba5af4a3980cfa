/*
 * Checks the level catalogue, the sub-level pools and the level templates as data, with no game
 * session started. The shipped files are followed from a level number to its pool, its template
 * and the controller on the instantiated object. Faulty catalogues are set up in memory or written
 * to a temporary folder, and must be refused with a reason that names the fault. Each test begins
 * with a reset engine and an empty asset cache, because some of them count the log lines that a
 * load leaves behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Gfx.h"
#include "erase/EraseRegistration.h"
#include "erase/PointDetectManager.h"
#include "game/GameRegistration.h"
#include "game/LevelCatalogue.h"
#include "game/LevelController.h"
#include "game/SubLevelPoolController.h"
#include "screens/SceneUtilityRegistration.h"

using namespace eng;
using namespace scr;

namespace {

class LevelFormat : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        // A pool left in the cache by an earlier test would not be read again, so its load line
        // would be missing from the log.
        Assets::ClearCache();
        Assets::SetContentDir(std::string(SCRUBLA_BUILD_DIR) + "/content");
        gfx::Init();
        // Templates name their components by type, so the types are registered before a test
        // instantiates one.
        RegisterAnimModule();
        RegisterEraseComponents();
        RegisterGameComponents();
        RegisterSceneUtilityComponents();  // the reactions levels play
        GameObject::Create("Detect")->AddComponent<PointDetectManager>();
    }
    void TearDown() override { Engine::Get().Reset(); }
};

TEST_F(LevelFormat, ShippedCatalogueAndPoolsLoadAndEveryTemplateHasPlayableStages) {
    auto index = Assets::Load<LevelIndexData>("levels/level_index.json");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->Problem(), "");
    int s = -1, p = -1;
    // Level numbers count from 1 and list entries from 0: level 1 must give the front of both
    // lists.
    index->GetLevelIndex(1, s, p);
    EXPECT_EQ(s, index->subsceneIndices.front());
    EXPECT_EQ(p, index->subIndices.front());
    for (int level = 1; level <= index->MaxLevel(); ++level) {
        index->GetLevelIndex(level, s, p);
        // One capture per level, so an error logged while loading or instantiating is blamed on
        // the level that caused it. The pool's own load line is a warning and does not count.
        LogCapture cap;
        auto pool = Assets::Load<SubLevelPool>("levels/pool_" + std::to_string(s) + ".json");
        ASSERT_TRUE(pool) << "level " << level;
        // The cast turns a negative place into a huge number, so this check also stops -1 before
        // it is used as an index.
        ASSERT_LT(size_t(p), pool->levelPrefabs_1.size()) << "level " << level;
        GameObject* root = pool->levelPrefabs_1[size_t(p)]->Instantiate();
        ASSERT_TRUE(root) << "level " << level;
        auto* lc = root->GetComponent<LevelController>();
        ASSERT_TRUE(lc) << "level " << level;
        EXPECT_EQ(lc->Problem(), "") << "level " << level;
        EXPECT_EQ(cap.Count(LogLevel::Error), 0)
            << "level " << level << ": " << (cap.lines().empty() ? "" : cap.lines().back().text);
        // The level is taken down and a frame is run before the next is built, so that levels are
        // checked one at a time.
        Destroy(root);
        Engine::Get().Step(1.0f / 60);
    }
}

TEST_F(LevelFormat, PoolSaysItWasLoadedUnderItsFileStem) {
    Assets::ClearCache();
    LogCapture cap;
    auto pool = Assets::Load<SubLevelPool>("levels/pool_0.json");
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->name, "pool_0");
    // Exactly one line, and a warning: a second message from the same load would fail here.
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(cap.lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(cap.lines()[0].text, "pool_0 was loaded");
}

TEST_F(LevelFormat, ASubscenesPoolIsFoundInItsFileBeforeItIsBuilt) {
    auto scene = Assets::Load<Template>("scenes/LevelSubscene_1.json");
    ASSERT_TRUE(scene);
    // The scene is only a parsed template at this point and is never instantiated. The pool found
    // through it must be the very object the asset cache hands out, and a template that refers to
    // no pool gives null.
    auto pool = SubLevelPoolController::PoolOf(*scene);
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->name, "pool_1");
    EXPECT_EQ(pool, Assets::Load<SubLevelPool>("levels/pool_1.json"));
    EXPECT_FALSE(SubLevelPoolController::PoolOf(*Template::Parse(R"({"name": "Empty"})", "empty.json")));
}

TEST_F(LevelFormat, StageCompletionSwapsThePictureState) {
    GameObject* shown = GameObject::Create("Shown");
    // Each object starts in the state opposite to the one expected, so both switches have to
    // happen.
    shown->SetActive(false);
    GameObject* hidden = GameObject::Create("Hidden");
    LevelController::Stage stage;
    stage.objectDisabled = hidden;
    stage.objectEnabled = shown;
    stage.OnCompleted();
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_TRUE(shown->activeSelf());
    LevelController::Stage empty;
    empty.OnCompleted();  // both optional
}

TEST_F(LevelFormat, FindReportsIconsUsedTwiceWithTheirFirstIndex) {
    LevelIndexData d;
    // 4 stands at 0 and 2, and 7 at 1 and 4, so the lines are "4-0" and "7-1". 9 occurs once and
    // gives none.
    d.levelIconIndices_Config_1 = {4, 7, 4, 9, 7};
    LogCapture cap;
    d.Find();
    ASSERT_EQ(cap.lines().size(), 2u);
    EXPECT_EQ(cap.lines()[0].text, "4-0");
    EXPECT_EQ(cap.lines()[1].text, "7-1");
    EXPECT_EQ(cap.lines()[0].level, LogLevel::Info);
}

TEST_F(LevelFormat, CataloguesThatCannotBePlayedAreNamedByFileFieldAndLevel) {
    struct Case {
        std::vector<int> scenes, subs, icons;
        const char* line;  // empty: playable
    };
    const std::vector<int> ok21(21, 0), twenty(20, 0);
    // Takes the list by value, so the changed entry is in a copy and ok21 stays whole for the
    // later cases.
    auto with = [](std::vector<int> v, size_t i, int x) {
        v[i] = x;
        return v;
    };
    // Only sub-scene 0 exists here, so the zeros in ok21 pass and 99 is reported.
    const auto isScene = [](const std::string& name) { return name == "LevelSubscene_0"; };
    // Messages give the list index and the level, which is one higher: entry 4 is level 5. The
    // last case repeats one icon for all 21 levels and is still playable, since repeats are left
    // to Find.
    for (const Case& c : {
             Case{twenty, twenty, twenty, "c.json: subIndices has 20 levels; more than 20 are needed"},
             Case{twenty, ok21, ok21,
                  "c.json: subsceneIndices has 20 entries and subIndices 21, so level 21 has no sub-scene"},
             Case{
                 ok21, twenty, ok21,
                 "c.json: subsceneIndices has 21 entries and subIndices 20, so level 21 has no place in its sub-scene"},
             Case{ok21, ok21, twenty, "c.json: levelIconIndices_Config_1 has 20 entries for 21 levels"},
             Case{with(ok21, 4, -2), ok21, ok21, "c.json: subsceneIndices[4] is -2 (level 5)"},
             Case{ok21, with(ok21, 20, -1), ok21, "c.json: subIndices[20] is -1 (level 21)"},
             Case{with(ok21, 6, 99), ok21, ok21,
                  "c.json: subsceneIndices[6] is 99 (level 7), but LevelSubscene_99 is not a scene"},
             Case{ok21, ok21, ok21, ""},
         }) {
        LevelIndexData d;
        d.file = "c.json";
        d.subsceneIndices = c.scenes;
        d.subIndices = c.subs;
        d.levelIconIndices_Config_1 = c.icons;
        EXPECT_EQ(d.Problem(isScene), c.line);
    }
}

TEST_F(LevelFormat, BadCatalogueFileGivesOneReason) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("scrubla_levelfmt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // LoadFile opens it. The key differs from the real one by a single small letter.
    std::ofstream(dir / "a.json") << R"({"subIndices": [1], "subsceneindices": [0]})";
    std::string err;
    EXPECT_FALSE(LevelIndexData::LoadFile((dir / "a.json").string(), err));
    EXPECT_NE(err.find("subsceneindices"), std::string::npos) << err;
    // A string stands where the list of prefabs belongs. The reason must name this field, so text
    // left in err by the first load could not pass.
    std::ofstream(dir / "b.json") << R"({"levelPrefabs_1": "levels/level_01.json"})";
    EXPECT_FALSE(SubLevelPool::LoadFile((dir / "b.json").string(), err));
    EXPECT_NE(err.find("levelPrefabs_1"), std::string::npos) << err;
    std::filesystem::remove_all(dir);
}

}  // namespace
