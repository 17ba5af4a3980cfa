// The level editor driven as a designer drives it, through the input queue the window's
// event pump and a replay fill: clicks, Shift+clicks, drags, keys with their modifiers.
// Each test works on a content folder of its own (the build's, with its own levels/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/SceneList.h"
#include "editor/JsonText.h"
#include "editor/LevelEditor.h"
#include "editor/LevelFile.h"
#include "editor/LiveReload.h"
#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/platform/EventPump.h"
#include "engine/platform/Input.h"
#include "engine/system/Screen.h"
#include "erase/PointDetectManager.h"
#include "game/GameController.h"
#include "levelcheck/LevelCheck.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace scr;
using eng::Input;
using eng::KeyCode;
using eng::Vec2;

// The build's content with a levels/ folder of the test's own (the rest linked).
struct Content {
    // Only levels/ holds real copies. The other entries are links into the build's content, so a
    // test that writes through one of them changes the build itself.
    TempDir dir;
    Content() {
        const fs::path built = fs::path(SCRUBLA_BUILD_DIR) / "content";
        for (const auto& e : fs::directory_iterator(built)) {
            const std::string name = e.path().filename().string();
            // levels must not be linked here: the saves of the tests would land in the build's own
            // levels, and the copy below needs the name free.
            if (name == ".source" || name == "levels") continue;
            fs::create_symlink(e.path(), fs::path(dir.path) / name);
        }
        // Without the recursive option fs::copy takes the files directly inside levels/ and leaves
        // its subfolders out.
        fs::copy(built / "levels", fs::path(dir.path) / "levels");
        fs::remove_all(fs::path(dir.path) / "levels/.editing");
    }
    std::string File(const std::string& rel) const { return (fs::path(dir.path) / rel).string(); }
};

// A failed read is recorded but does not stop the test; the caller goes on with whatever is in the
// string.
std::string Read(const std::string& path) {
    std::string s;
    EXPECT_TRUE(ReadWholeFile(path, s)) << path;
    return s;
}

// The text with every points array replaced by a mark: what must not change on a save.
std::string WithoutPoints(const std::string& text) {
    LevelFile f;
    std::string err;
    // LevelFile opens a path, not a string, so the text goes through a temporary file. The process
    // id in its name keeps test processes that run side by side apart.
    const std::string tmp = fs::temp_directory_path() / ("scrubla-points-" + std::to_string(getpid()));
    EXPECT_TRUE(WriteWholeFile(tmp, text, &err));
    EXPECT_TRUE(f.Open(tmp, &err)) << err;
    std::string out = text;
    // Goes from the last list to the first, because each replacement changes the length of the
    // text after it. With arrays at 10..30 and 50..70, replacing the first one first would move
    // the second to 31 and make its offsets wrong. This relies on lists() being in file order.
    for (auto it = f.lists().rbegin(); it != f.lists().rend(); ++it) out.replace(it->begin, it->end - it->begin, "P");
    fs::remove(tmp);
    return out;
}

// Open loads a level into the editor and sets ed. The input helpers take world positions, turn
// them into screen positions through the scene's camera, queue the events and step the engine so
// that the editor sees them. They therefore need a loaded scene, and ed is good only until the
// next Reset or Open.
class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Install();
        // Relative paths such as levels/level_04.json then lead to this test's copies, for the
        // editor and for CheckStrokes alike.
        eng::Assets::SetContentDir(content.dir.path);
        RegisterModules();
        RegisterScenes();
        eng::Screen::SetSize(720, 1280);
    }
    void TearDown() override {
        // The scene is dropped while the modules are still up; the content folder, a member of the
        // fixture, goes after both.
        eng::Engine::Get().Reset();
        ShutdownModules();
    }
    LevelEditor* Open(int level) {
        // The scene is loaded by one fixed name, so the level has to be registered under it first,
        // again for each Open.
        RegisterEditorScene(level);
        eng::SceneManager::LoadScene("level-editor");
        Step(4);
        ed = LiveEditor();
        // Null means no editor or one that is not ready. In the second case ed is still set, so a
        // failure message can ask the editor for its problem.
        return ed && ed->ready() ? ed : nullptr;
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) eng::Engine::Get().Step(1.0f / 60.0f);
    }
    Vec2 S(Vec2 world) const {
        const eng::Vec3 s = eng::FindObjectOfType<eng::Camera>()->WorldToScreenPoint({world.x, world.y, 0});
        return {s.x, s.y};
    }
    void Click(Vec2 world, int mods = 0) {
        // The queue keeps its order, so the modifiers go in before the press and are cleared after
        // the release. Press and release fall in different frames.
        Input::QueueModifiers(mods);
        Input::QueuePointerDown(-1, S(world));
        Step();
        Input::QueuePointerUp(-1, S(world));
        Input::QueueModifiers(0);
        Step(3);
    }
    void Drag(Vec2 from, Vec2 to) {
        Input::QueuePointerDown(-1, S(from));
        Step();
        // The stop half way gives the drag a frame of its own between press and end: from (-2,
        // -2.5) to (-1.5, -2.7) it passes (-1.75, -2.6).
        Input::QueuePointerMove(-1, S((from + to) * 0.5f));
        Step();
        Input::QueuePointerMove(-1, S(to));
        Step();
        Input::QueuePointerUp(-1, S(to));
        Step(3);
    }
    void Key(KeyCode k, int mods = 0) {
        Input::QueueModifiers(mods);
        Input::QueueKeyDown(k);
        // The modifiers are cleared before the frame even runs. This works because a key press
        // carries those that were held when it was queued.
        Input::QueueModifiers(0);
        Step(3);
    }
    // The list of stage `stage` that holds valid (or keep) points.
    size_t ListOf(int stage, bool valid) const {
        // Returns the first match. With no match the test is marked failed and 0 is returned, so
        // the caller goes on with the first list.
        for (size_t i = 0; i < ed->lists().size(); ++i)
            if (ed->StageOf(i) == stage && ed->lists()[i].valid == valid) return i;
        ADD_FAILURE() << "no list";
        return 0;
    }
    Content content;
    LevelEditor* ed = nullptr;
};

TEST_F(Editor, EditsThroughPointerAndKeysAndSavesOnlyThePointArrays) {
    const std::string path = content.File("levels/level_25.json");
    const std::string original = Read(path);
    ASSERT_TRUE(Open(25)) << (LiveEditor() ? LiveEditor()->problem() : "no editor");
    ASSERT_EQ(ed->stageCount(), 2);
    const size_t erase = ListOf(0, true), keep = ListOf(0, false);
    const size_t validBefore = ed->lists()[erase].points.size(), keepBefore = ed->lists()[keep].points.size();

    Click({1.5f, 0.5f});
    ASSERT_EQ(ed->lists()[erase].points.size(), validBefore + 1) << ed->status();
    // The click went from world to screen and back, and the stored point must still equal the one
    // asked for.
    EXPECT_EQ(ed->lists()[erase].points.back(), Vec2(1.5f, 0.5f));
    Click({-2.0f, -2.5f}, eng::kModShift);
    ASSERT_EQ(ed->lists()[keep].points.size(), keepBefore + 1) << ed->status();
    // Starts on the keep-point just added and without Shift: a press on an existing point takes
    // hold of it, whichever list it is in.
    Drag({-2.0f, -2.5f}, {-1.5f, -2.7f});
    EXPECT_EQ(ed->lists()[keep].points.back(), Vec2(-1.5f, -2.7f)) << ed->status();
    EXPECT_EQ(ed->lists()[keep].points.size(), keepBefore + 1) << "a drag moves, it adds nothing";

    // Delete removes the point under the pointer. Without this move the pointer would still rest
    // at (-1.5, -2.7), where the drag ended, on the keep-point.
    Input::QueueMouseMove(S({1.5f, 0.5f}));
    Key(KeyCode::Delete);
    EXPECT_EQ(ed->lists()[erase].points.size(), validBefore) << ed->status();
    Key(KeyCode::Z, eng::kModCtrl);
    EXPECT_EQ(ed->lists()[erase].points.size(), validBefore + 1) << "undo brings the removed point back";
    Key(KeyCode::Z, eng::kModCtrl | eng::kModShift);
    EXPECT_EQ(ed->lists()[erase].points.size(), validBefore) << "redo removes it again";
    // Two adds, one drag and one delete make 4. The undo takes one off and the redo puts it back,
    // and the whole drag counts once.
    EXPECT_EQ(ed->undoDepth(), 4u);

    // The second stage: the first is solved (its cover gone), its own points are the ones edited.
    Key(KeyCode::Tab);
    EXPECT_EQ(ed->stage(), 1);
    EXPECT_EQ(eng::Engine::Get().Find("Clouds"), nullptr) << "stage 1's cover still shows";
    const size_t erase2 = ListOf(1, true);
    const size_t stage2Before = ed->lists()[erase2].points.size();
    Click({-2.2f, 2.0f});
    EXPECT_EQ(ed->lists()[erase2].points.size(), stage2Before + 1) << ed->status();
    EXPECT_EQ(ed->lists()[erase].points.size(), validBefore) << "a click edits the stage shown";
    Key(KeyCode::Tab, eng::kModShift);
    EXPECT_EQ(ed->stage(), 0);
    EXPECT_NE(eng::Engine::Get().Find("Clouds"), nullptr);

    Key(KeyCode::S, eng::kModCtrl);
    const std::string saved = Read(path);
    EXPECT_TRUE(saved != original) << ed->status();
    EXPECT_EQ(WithoutPoints(saved), WithoutPoints(original)) << "a save changed more than point arrays";
    EXPECT_EQ(Read(path + ".bak"), original);
    LevelFile reread;
    std::string err;
    ASSERT_TRUE(reread.Open(path, &err)) << err;
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(reread.lists().size(), ed->lists().size());
    for (size_t i = 0; i < reread.lists().size(); ++i) EXPECT_EQ(reread.lists()[i].points, ed->lists()[i].points);
    // The list nobody edited keeps its very bytes.
    LevelFile before;
    ASSERT_TRUE(before.Open(path + ".bak", &err));
    // The erase list was added to, deleted from, undone and redone, and ended with the points it
    // began with. Each text is cut with its own file's offsets, as edits to other lists can shift
    // this one.
    const PointList& a = before.lists()[erase];
    const PointList& b = reread.lists()[erase];
    EXPECT_EQ(saved.substr(b.begin, b.end - b.begin), original.substr(a.begin, a.end - a.begin));
}

// P plays the stage through the real judgement, then editing goes on from the stage's start.
TEST_F(Editor, PlayJudgesAStrokeAndComesBackWithTheStageReset) {
    ASSERT_TRUE(Open(4));
    const size_t erase = ListOf(0, true);
    std::vector<Vec2> valid;
    // The strokes are made of world positions, so each point is asked for through World and not
    // read from the list.
    for (size_t k = 0; k < ed->lists()[erase].points.size(); ++k) valid.push_back(ed->World(erase, k));
    struct Case {
        const char* name;
        std::vector<Vec2> stroke;
        bool solves;
    };
    // The second stroke moves just 0.05 units from the first valid point, so the other points stay
    // untouched and the stage must not count as solved.
    const Case cases[] = {{"over every valid point", valid, true},
                          {"over one of them", {valid.front(), valid.front() + Vec2(0.05f, 0)}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Key(KeyCode::P);
        ASSERT_EQ(ed->mode(), LevelEditor::Mode::Play);
        Input::QueuePointerDown(-1, S(c.stroke.front()));
        Step();
        // A finger's pace: the eraser follows the pointer with its smoothing.
        for (size_t i = 1; i < c.stroke.size(); ++i)
            for (int k = 1; k <= 12; ++k) {
                // Twelve moves for each segment, one a frame, the last one exactly on the next
                // point. Level 4's five valid points give 4 segments, 48 frames or 0.8 s.
                Input::QueuePointerMove(-1, S(c.stroke[i - 1] + (c.stroke[i] - c.stroke[i - 1]) * (float(k) / 12)));
                Step();
            }
        // The pointer rests while the smoothed eraser catches up; released at once, the stroke
        // could end short of the last point.
        Step(20);
        Input::QueuePointerUp(-1, S(c.stroke.back()));
        Step(3);
        EXPECT_EQ(ed->mode(), LevelEditor::Mode::Edit);
        // Compared both ways: the status must hold the word "solved" after the full stroke and
        // must not hold it anywhere after the short one.
        EXPECT_EQ(ed->status().find("solved") != std::string::npos, c.solves) << ed->status();
        // Back at the stage's start: every point there again, nothing of the cover erased.
        int remaining = 0, touched = 0;
        PointDetectManager::Current()->GetResults(remaining, touched);
        EXPECT_EQ(remaining, int(valid.size()));
        EXPECT_EQ(touched, 0);
    }
    const size_t before = ed->lists()[erase].points.size();
    Click({1.5f, -2.0f});
    EXPECT_EQ(ed->lists()[erase].points.size(), before + 1) << "clicks edit again after playing";
}

TEST_F(Editor, SavingOverAFileChangedOnDiskWarnsFirst) {
    const std::string path = content.File("levels/level_04.json");
    ASSERT_TRUE(Open(4));
    Click({1.5f, -2.0f});
    // The extra newline leaves the JSON valid but changes the bytes, which stands for someone
    // else's save after the editor opened the file.
    const std::string theirs = Read(path) + "\n";
    std::string err;
    ASSERT_TRUE(WriteWholeFile(path, theirs, &err));
    Key(KeyCode::S, eng::kModCtrl);
    // rfind with position 0 tests whether the text starts with the word.
    EXPECT_EQ(ed->status().rfind("WARNING", 0), 0u) << ed->status();
    EXPECT_EQ(Read(path), theirs) << "overwritten without a warning";
    // The same key a second time, with no edit between, is the confirmation that overwrites.
    Key(KeyCode::S, eng::kModCtrl);
    EXPECT_NE(Read(path), theirs) << ed->status();
    EXPECT_EQ(Read(path + ".bak"), theirs) << "their version is kept beside it";
}

// Escape quits the editor as it quits every other scene, but not at once over edits the
// file does not have: the first press warns, any edit or save disarms it again.
TEST_F(Editor, EscapeOverUnsavedEditsWarnsFirst) {
    ASSERT_TRUE(Open(4));
    // The setting is static and outlives the test, so the last line puts it back.
    Input::SetBackQuits(true);
    auto& engine = eng::Engine::Get();
    Click({1.5f, -2.0f});
    Key(KeyCode::Back);
    EXPECT_FALSE(engine.quitRequested()) << "quit with an unsaved edit";
    EXPECT_EQ(ed->status().rfind("WARNING", 0), 0u) << ed->status();
    // This edit comes after the warning and must disarm it, so the next Back warns again instead
    // of quitting.
    Click({1.2f, -2.0f});
    Key(KeyCode::Back);
    EXPECT_FALSE(engine.quitRequested()) << "a warning for an earlier edit let this one go";
    Key(KeyCode::S, eng::kModCtrl);
    EXPECT_FALSE(ed->Unsaved()) << ed->status();
    Key(KeyCode::Back);
    EXPECT_TRUE(engine.quitRequested()) << "saved edits kept the editor open";
    Input::SetBackQuits(false);
}

// The rules the editor runs after every edit say what --check-levels says of them, and
// its full check (C) is the checker's own run on the edited level.
TEST_F(Editor, FindingsMatchTheCheckerOnLevelsBrokenEachWay) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* expect;  // a line the checker must give
    };
    // These strings have to match level_04.json byte for byte, spaces included, or the search
    // below fails. The cases keep pointers into them, so they must outlive the table.
    const std::string keepLine = R"("points": [[0.3, 1.95], [0.4, 2.25]])";
    const std::string validLine =
        R"("points": [[-1.62, 1.55], [-0.95, 0.62], [-0.55, 0.02], [0.55, 0.02], [0.95, 0.62]])";
    const std::string hints = R"("hintMasks": ["Level_04/Mask"])";
    const Case cases[] = {
        {"keep-point on the target", keepLine.c_str(), R"("points": [[-0.55, 0.02]])", "lies on the visible target"},
        {"nothing to keep", keepLine.c_str(), R"("points": [])", "nothing to keep"},
        {"hint mask twice", hints.c_str(), R"("hintMasks": ["Level_04/Mask", "Level_04/Mask"])", "is listed twice"},
        {"valid point off the layer", validLine.c_str(),
         R"("points": [[-1.62, 1.55], [-0.95, 0.62], [-0.55, 0.02], [0.55, 0.02], [0.95, 0.62], [2.2, -2.9]])",
         "is off the layer to erase"},
        {"valid point outside the picture", validLine.c_str(),
         R"("points": [[-1.62, 1.55], [-0.95, 0.62], [-0.55, 0.02], [0.55, 0.02], [0.95, 0.62], [2.62, 0]])",
         "lies outside the picture"},
        {"a straight swipe wins", validLine.c_str(), R"("points": [[-0.55, 0.02], [0.55, 0.02]])", "solves it"},
    };
    // Two skins are enough to compare the two (the sanitizer build is slow); the editor's
    // checker process inherits the setting.
    setenv("SCRUBLA_CHECK_SKINS", "eraser_4", 1);
    const std::string path = content.File("levels/level_04.json");
    const std::string original = Read(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the untouched text, so the file has one fault at a time.
        std::string text = original;
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.from).size(), c.to);
        std::string err;
        ASSERT_TRUE(WriteWholeFile(path, text, &err));
        ASSERT_TRUE(Open(4));
        Step(3);
        // A copy, because the Reset on the next line destroys the editor that owns the lines.
        const std::vector<std::string> quick = ed->quick().lines;
        eng::Engine::Get().Reset();
        // Reads the level from disk, so it judges the same broken text the editor has just opened.
        const StrokeReport checked = CheckStrokes("levels/level_04.json");
        bool expected = false;
        std::vector<std::string> staticRules;
        for (const std::string& p : checked.problems) {
            expected = expected || p.find(c.expect) != std::string::npos;
            // The rules that need strokes played are the full check's.
            if (p.find("a person's scrub") == std::string::npos && p.find("solved it;") == std::string::npos &&
                p.find("the planned stroke") == std::string::npos && p.find("no stroke solves") == std::string::npos)
                staticRules.push_back(p);
        }
        std::string all;
        for (const auto& p : checked.problems) all += "\n  " + p;
        EXPECT_TRUE(expected) << "the checker did not find it:" << all;
        // The order counts too, not just the set of findings.
        EXPECT_EQ(quick, staticRules) << all;
    }

    // The full check of the last case, run as the designer runs it.
    ASSERT_TRUE(Open(4));
    ed->checkProgram = SCRUBLA_GAME_BINARY;
    Key(KeyCode::C);
    // The check runs in a process of its own, in real time, while Step advances game time at once.
    // The sleep gives it that time: 60000 rounds of 2 ms wait at least two minutes before the test
    // gives up.
    for (int i = 0; i < 60000 && !ed->full().done; ++i) {
        Step();
        usleep(2000);
    }
    ASSERT_TRUE(ed->full().done) << ed->status();
    ASSERT_TRUE(ed->full().error.empty()) << ed->full().error;
    // The first line is left out of the comparison; after it come the problems and then the
    // figures, the order in which want is built.
    const std::vector<std::string> full(ed->full().lines.begin() + 1, ed->full().lines.end());
    eng::Engine::Get().Reset();
    const StrokeReport checked = CheckStrokes("levels/level_04.json");
    std::vector<std::string> want = checked.problems;
    want.insert(want.end(), checked.figures.begin(), checked.figures.end());
    EXPECT_EQ(full, want);
    unsetenv("SCRUBLA_CHECK_SKINS");
}

TEST(EditorKeys, ThePumpGivesTheEditorsKeysWithTheirModifiers) {
    // This test has no fixture, so it drops input an earlier test may have left.
    Input::Clear();
    eng::EventPump pump;
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        KeyCode key;
        int mods;
    };
    // Left and right Ctrl must both come out as kModCtrl. Z is pressed twice with no release
    // between, and the second press has to count as well.
    const Case cases[] = {{SDLK_z, KMOD_LCTRL, KeyCode::Z, eng::kModCtrl},
                          {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, KeyCode::Z, eng::kModCtrl | eng::kModShift},
                          {SDLK_s, KMOD_RCTRL, KeyCode::S, eng::kModCtrl},
                          {SDLK_TAB, KMOD_LSHIFT, KeyCode::Tab, eng::kModShift},
                          {SDLK_DELETE, KMOD_NONE, KeyCode::Delete, 0},
                          {SDLK_p, KMOD_NONE, KeyCode::P, 0},
                          {SDLK_c, KMOD_NONE, KeyCode::C, 0}};
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = c.sym;
        e.key.keysym.mod = c.mod;
        EXPECT_TRUE(pump.Handle(e));
        // Handle only queues the event; the key state the test asks for changes when the frame
        // begins.
        Input::BeginFrame();
        EXPECT_TRUE(Input::GetKeyDown(c.key)) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(Input::KeyModifiers(c.key), c.mods) << SDL_GetKeyName(c.sym);
    }
    // A quick Ctrl+Z lets go of Ctrl within the frame: the Z still carries it.
    SDL_Event z{}, ctrlUp{};
    z.type = SDL_KEYDOWN;
    z.key.keysym.sym = SDLK_z;
    z.key.keysym.mod = KMOD_LCTRL;
    ctrlUp.type = SDL_KEYUP;
    ctrlUp.key.keysym.sym = SDLK_LCTRL;
    ctrlUp.key.keysym.mod = KMOD_NONE;
    // Both events go in before one BeginFrame, so the release is already known when the Z is
    // looked at.
    pump.Handle(z);
    pump.Handle(ctrlUp);
    Input::BeginFrame();
    EXPECT_EQ(Input::KeyModifiers(KeyCode::Z), eng::kModCtrl);
    // Letting go of Shift is seen before the next press.
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_LSHIFT;
    up.key.keysym.mod = KMOD_NONE;
    pump.Handle(up);
    Input::BeginFrame();
    // modifiers() is the state held now, unlike KeyModifiers, which belongs to one press.
    EXPECT_EQ(Input::modifiers(), 0);
}

// --watch in the game itself: the main scene at level 1 on the test's own content.
TEST_F(Editor, WatchReloadsAChangedTemplateAndPlaysOnOverABrokenOne) {
    eng::SceneManager::LoadScene(kMainScene);
    GameController* gc = nullptr;
    // Waits up to 900 frames, 15 s of game time. The controller is fetched after each step, as
    // there may be none at first.
    for (int i = 0; i < 900 && !(gc && gc->LevelReady()); ++i) {
        Step();
        gc = GameController::Current();
    }
    ASSERT_TRUE(gc && gc->LevelReady());
    LiveReload watch;
    // The first look comes before any change, so later ones have something to compare with. It
    // must not count as a reload: reloads() is 1 after the next.
    watch.Now();
    const std::string path = content.File("levels/level_01.json");
    const std::string original = Read(path);
    LevelController* before = gc->level();
    std::string text = original;
    const size_t at = text.find("\"sortingOrder\": 5");
    ASSERT_NE(at, std::string::npos);
    // The pattern is 17 characters long and so is its replacement, so the file keeps its size and
    // only its time and content tell of the change.
    text.replace(at, 17, "\"sortingOrder\": 6");
    std::string err;
    ASSERT_TRUE(WriteWholeFile(path, text, &err));
    // Two writes in quick succession can get the same file time, so it is pushed ahead by hand.
    // Each write sets it back to the present, and the growing steps of 1, 2 and 3 s keep every
    // stamp later than the one before.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
    watch.Now();
    Step(2);
    EXPECT_TRUE(watch.error().empty()) << watch.error();
    EXPECT_EQ(watch.reloads(), 1);
    ASSERT_TRUE(gc->level());
    EXPECT_NE(gc->level(), before) << "the level was not made again";
    EXPECT_EQ(gc->stageIndex(), 0);
    // dump() writes no space after the colon, unlike the file.
    EXPECT_NE(gc->levelTemplate()->document().dump().find("\"sortingOrder\":6"), std::string::npos);

    // The next text is valid JSON and fails on its unknown component type, so the fault shows when
    // the level is made, not when the text is parsed.
    LevelController* good = gc->level();
    ASSERT_TRUE(
        WriteWholeFile(path, "{ \"name\": \"Level_01\", \"components\": [ {\"type\": \"NoSuchThing\"} ] }", &err));
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
    watch.Now();
    Step(2);
    EXPECT_FALSE(watch.error().empty()) << "a broken template said nothing";
    EXPECT_EQ(gc->level(), good) << "the last good level is not playing";
    EXPECT_EQ(watch.reloads(), 1);

    ASSERT_TRUE(WriteWholeFile(path, original, &err));
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(3));
    watch.Now();
    // No Step comes between: Now itself has to clear the error and count the reload.
    EXPECT_TRUE(watch.error().empty()) << watch.error();
    EXPECT_EQ(watch.reloads(), 2);
}

}  // namespace
