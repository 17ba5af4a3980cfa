// level-preview: renders every level of the catalogue the way the game draws it.
//     level-preview --out DIR     DIR/level_NN_start.png, DIR/level_NN_stage_K.png (the
//                                 picture once stage K is solved) and DIR/contact_sheet.png
//     level-preview --icons DIR   DIR/icon_<index>.png, the level-select icons (192 x 208,
//                                 the start picture), named by levelIconIndices_Config_1
// Both may be given; --content-dir DIR picks the content (default: as the game finds it);
// --level N (repeatable) renders only those designed levels.
// Pictures are the level area of a 1080 x 1920 frame, the level played alone on the main
// scene's erasing objects and solved by the built-in player, stage after stage.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "Picture.h"
#include "app/SceneList.h"
#include "app/Session.h"
#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/Renderer.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/platform/ContentDir.h"
#include "engine/platform/Input.h"
#include "engine/system/Screen.h"
#include "erase/EraseBrushController.h"
#include "erase/RenderTextureCache.h"
#include "levelcheck/LevelCheck.h"
#include "levelcheck/LevelScene.h"

namespace {

using namespace scr::preview;
namespace fs = std::filesystem;

constexpr int kScreenW = 1080, kScreenH = 1920;
// The level area (world units), as the level format gives it.
constexpr float kLeft = -2.6f, kTop = 2.8f, kWidth = 5.2f, kHeight = 6.0f;
constexpr int kIconW = 192, kIconH = 208;
// Limit on simulated frames for one level, about 333 seconds at 60 steps a second, so a level that
// is never finished ends in an error instead of an endless loop.
constexpr int kMaxFrames = 20000;
// The last stage's picture is taken this long after the win, once the reaction (a bloom,
// a bow, a burst of sweets) has played out; earlier stages are taken as they end.
constexpr int kWinSettleFrames = 90;

// What one level yields. A failed level keeps the pictures taken before the failure, so error and
// pictures can both be filled.
struct LevelPictures {
    int level = 0;
    std::string file, description;
    std::vector<Picture> pictures;  // start, then each stage solved
    std::string error;
};

// The scene builder registered in main receives only the scene, so RenderLevel passes it the
// template path through this static. It must be set before LoadScene.
std::string& PreviewTemplate() {
    static std::string path;
    return path;
}
// Passed the same way as the template path; false leaves autoplay off, which is enough when only
// start pictures are wanted.
bool& PreviewStages() {
    static bool stages = true;
    return stages;
}

// Hides the brush renderers, draws one frame, shows them again and then cuts the level rectangle
// out of the target. Nothing is stepped in between, so taking a picture does not advance the
// level.
Picture LevelArea() {
    // The picture as the level shows it, without the eraser resting on it.
    std::vector<eng::Renderer*> hidden;
    for (auto* brush : eng::FindObjectsOfType<scr::EraseBrushController>())
        for (auto* r : brush->gameObject()->GetComponentsInChildren<eng::Renderer>())
            if (r->enabled()) {
                r->SetEnabled(false);
                hidden.push_back(r);
            }
    eng::FrameRenderer::Get().Render();
    // Only renderers that were enabled before are in the list, so one that the game had switched
    // off stays off.
    for (auto* r : hidden) r->SetEnabled(true);
    const Picture frame = FromTarget(eng::FrameRenderer::Get().target());
    const eng::Camera* cam = eng::FindObjectOfType<eng::Camera>();
    const float ortho = cam ? cam->orthographicSize : 4.8f;
    // The orthographic size is half the visible height in world units, so twice that size spans
    // the frame's height.
    const float ppu = static_cast<float>(frame.height) / (2.0f * ortho);
    // World y points up and picture y down, hence the minus for kTop. For a 1080 x 1920 frame and
    // a size of 4.8, ppu is 200 and the crop starts at (540 - 520, 960 - 560) = (20, 400) and
    // measures 1040 x 1200.
    return Crop(frame, static_cast<int>(frame.width / 2.0f + kLeft * ppu + 0.5f),
                static_cast<int>(frame.height / 2.0f - kTop * ppu + 0.5f), static_cast<int>(kWidth * ppu + 0.5f),
                static_cast<int>(kHeight * ppu + 0.5f));
}

// Plays one level in a scene of its own and takes a picture whenever there is something new to
// show: the loaded level first, then each completed stage. With stages false it stops after the
// start picture.
LevelPictures RenderLevel(const scr::CatalogueEntry& e, bool stages) {
    LevelPictures out;
    out.level = e.level;
    out.file = e.templatePath;
    eng::Engine::Get().Reset();
    // Replaces the render texture cache with a fresh one, so a level does not begin with entries
    // left by the one before it.
    scr::GameContext::Active().Get<scr::SingletonState<scr::RenderTextureCache>>() = {};
    PreviewTemplate() = e.templatePath;
    PreviewStages() = stages;
    eng::SceneManager::LoadScene("level-preview");
    scr::LevelPlay* play = nullptr;
    for (int i = 0; i < kMaxFrames; ++i) {
        eng::Engine::Get().Step(1.0f / 60.0f);
        // The search is repeated after each step until the object exists; if it never does, play
        // stays null and the error below says so.
        if (!play) play = eng::FindObjectOfType<scr::LevelPlay>();
        if (!play) continue;
        // The frame the level appears in: the built-in player presses two frames later.
        if (play->loaded && out.pictures.empty()) out.pictures.push_back(LevelArea());
        // With the start picture included, size() - 1 stages are recorded, so this holds once a
        // further stage is complete: after the start, 1 <= 1 when stage 1 ends, then 2 <= 1 is
        // false until stage 2 ends. It must come before the break, or the final stage would have
        // no picture.
        if (!out.pictures.empty() && static_cast<int>(out.pictures.size()) <= play->stagesCompleted)
            out.pictures.push_back(LevelArea());
        if (play->finished || (!stages && !out.pictures.empty())) break;
    }
    // The last picture was taken in the frame of the win; it is replaced after the settling
    // frames, so the number of pictures stays the same.
    if (stages && play && play->finished && play->error.empty() && out.pictures.size() > 1) {
        for (int i = 0; i < kWinSettleFrames; ++i) eng::Engine::Get().Step(1.0f / 60.0f);
        out.pictures.back() = LevelArea();
    }
    if (play && play->level()) out.description = play->level()->description;
    // Goes from the most basic failure to the most specific, and only the first that applies is
    // reported. The final case expects the start plus one picture a stage, so a level of three
    // stages needs four.
    if (!play)
        out.error = "the level scene could not be built";
    else if (!play->error.empty())
        out.error = play->error;
    else if (stages && !play->finished)
        out.error = "its stages were not solved within " + std::to_string(kMaxFrames) + " frames";
    else if (stages && play->level() && static_cast<int>(out.pictures.size()) != play->level()->StageCount() + 1)
        out.error = "a stage was not solved";
    eng::Engine::Get().Reset();
    return out;
}

Picture Icon(const Picture& area) {
    // The middle of the level area at the cell's shape, then scaled down.
    const int h = std::min(area.height, area.width * kIconH / kIconW);
    const int w = h * kIconW / kIconH;
    return Scale(Crop(area, (area.width - w) / 2, (area.height - h) / 2, w, h), kIconW, kIconH);
}

Picture ContactSheet(const std::vector<LevelPictures>& levels) {
    // Each card has four slots, the start and up to three stages; later pictures are still counted
    // in the card's title but not drawn.
    constexpr int kThumbW = 180, kThumbH = 208, kGap = 8, kSlots = 4, kPerRow = 3;
    // The width comes to 4 * 188 + 8 = 760. The height adds up a margin, the title line, the
    // description line, the thumbnail, its caption and a margin: 298.
    constexpr int kCardW = kSlots * (kThumbW + kGap) + kGap, kCardH = 8 + 26 + 24 + kThumbH + 24 + 8;
    // Rounds up, so 7 levels take 3 rows.
    const int rows = (static_cast<int>(levels.size()) + kPerRow - 1) / kPerRow;
    Picture sheet(kPerRow * kCardW + (kPerRow + 1) * kGap, rows * kCardH + (rows + 1) * kGap + 48,
                  eng::Rgba(0.93f, 0.93f, 0.95f, 1));
    Label(sheet, "Scrubla levels: " + std::to_string(levels.size()) + ", start picture, then each stage solved",
          kGap * 2, 12, 26, eng::Rgba(0.1f, 0.1f, 0.15f, 1));
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelPictures& l = levels[i];
        // Cards fill the sheet row by row. The fifth card, i = 4, is in column 1 of row 1: x0 = 8
        // + 768 = 776 and y0 = 48 + 8 + 306 = 362, where 48 is the strip for the sheet's title.
        const int x0 = kGap + static_cast<int>(i % kPerRow) * (kCardW + kGap);
        const int y0 = 48 + kGap + static_cast<int>(i / kPerRow) * (kCardH + kGap);
        Paste(sheet, Picture(kCardW, kCardH, l.error.empty() ? eng::Rgba(1, 1, 1, 1) : eng::Rgba(1, 0.85f, 0.85f, 1)),
              x0, y0);
        // A level without pictures gives -1 here, which the title shows as 0.
        const int stages = static_cast<int>(l.pictures.size()) - 1;
        Label(sheet,
              "Level " + std::to_string(l.level) + "   " + l.file + "   " + std::to_string(std::max(stages, 0)) +
                  (stages == 1 ? " stage" : " stages"),
              x0 + kGap, y0 + 8, 20, eng::Rgba(0.1f, 0.1f, 0.15f, 1));
        Label(sheet, l.error.empty() ? "\u201c" + l.description + "\u201d" : "FAILED: " + l.error, x0 + kGap, y0 + 34,
              17, l.error.empty() ? eng::Rgba(0.35f, 0.35f, 0.4f, 1) : eng::Rgba(0.7f, 0.1f, 0.1f, 1));
        for (int s = 0; s < static_cast<int>(l.pictures.size()) && s < kSlots; ++s) {
            const Picture& p = l.pictures[static_cast<size_t>(s)];
            const int tx = x0 + kGap + s * (kThumbW + kGap), ty = y0 + 58;
            // The thumbnail has nearly the shape of the level area, 180 / 208 against 1040 / 1200,
            // so plain scaling hardly distorts it.
            Paste(sheet, Scale(p, kThumbW, kThumbH), tx, ty);
            Label(sheet, s == 0 ? "start" : "stage " + std::to_string(s) + " solved", tx + 4, ty + kThumbH + 2, 15,
                  eng::Rgba(0.3f, 0.3f, 0.35f, 1));
        }
    }
    return sheet;
}

// Pads the level to two digits so that files sort in level order: 3 with "_start.png" gives
// level_03_start.png. From 100 on the number simply gets longer. The buffer limits the name to 63
// characters.
std::string Name(const char* prefix, int level, const char* rest) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%02d%s", prefix, level, rest);
    return buf;
}

}  // namespace

// Returns 2 for bad arguments or a bad content folder, before anything is rendered, and 1 if
// anything failed later. A failed level is counted and the loop goes on, so one run reports every
// broken level.
int main(int argc, char** argv) {
    std::string contentDir = eng::ContentDir::Find(), outDir, iconsDir, levelArg;
    std::vector<int> only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Each option writes its value through this pointer, so repeating an option keeps the last
        // value; --level is the exception, since its values are also collected in only.
        std::string* target = a == "--content-dir" ? &contentDir
                              : a == "--out"       ? &outDir
                              : a == "--icons"     ? &iconsDir
                              : a == "--level"     ? &levelArg
                                                   : nullptr;
        if (!target || i + 1 >= argc) {
            std::fprintf(stderr,
                         "level-preview: %s\nusage: level-preview [--content-dir DIR] [--out DIR] [--icons "
                         "DIR] [--level N]...\n",
                         target ? (a + " needs a value").c_str() : ("unknown argument " + a).c_str());
            return 2;
        }
        *target = argv[++i];
        if (target == &levelArg) {
            char* end = nullptr;
            const long n = std::strtol(levelArg.c_str(), &end, 10);
            // The whole value has to be a number: "zero" stops strtol at its start, "3x" leaves
            // text behind, and 0 is below the first level.
            if (end == levelArg.c_str() || *end || n < 1) {
                std::fprintf(stderr, "level-preview: --level expects a level number of at least 1, got \"%s\"\n",
                             levelArg.c_str());
                return 2;
            }
            only.push_back(static_cast<int>(n));
        }
    }
    std::error_code ec;
    if (contentDir.empty() || !fs::is_directory(contentDir, ec)) {
        std::fprintf(stderr, "level-preview: %s\n",
                     contentDir.empty() ? eng::ContentDir::NotFoundMessage().c_str()
                                        : ("content folder " + contentDir + " does not exist").c_str());
        return 2;
    }
    if (outDir.empty() && iconsDir.empty()) outDir = "level-previews";
    eng::Input::Install();
    eng::Assets::SetContentDir(contentDir);
    scr::RegisterModules();
    scr::ScopedSession session;
    scr::RegisterScenes();
    eng::SceneManager::Register("level-preview", [](eng::Scene& s) {
        if (!scr::BuildLevelScene(s, PreviewTemplate())) return;
        if (auto* play = eng::FindObjectOfType<scr::LevelPlay>()) {
            // The flag is read when the scene is built, so RenderLevel's choice applies to the
            // level it is about to load.
            play->autoplay = PreviewStages() ? 1 : 0;
            play->report = false;
        }
    });
    eng::Screen::SetSize(kScreenW, kScreenH);
    // mkdtemp overwrites the X characters in place, hence the writable array. Preferences go to
    // this temporary directory, so playing the levels here leaves the player's own saved data
    // alone.
    char scratch[] = "/tmp/scrubla-preview-XXXXXX";
    if (mkdtemp(scratch)) eng::PlayerPrefs::SetDataDirectory(scratch);

    const scr::Catalogue cat = scr::ReadCatalogue();
    // Problems in the catalogue make the exit code 1 but do not stop the levels that can be read
    // from being rendered.
    int failed = static_cast<int>(cat.problems.size());
    for (const auto& p : cat.problems) std::fprintf(stderr, "level-preview: catalogue: %s\n", p.c_str());
    if (!outDir.empty()) fs::create_directories(outDir, ec);
    if (!iconsDir.empty()) fs::create_directories(iconsDir, ec);
    std::vector<LevelPictures> all;
    std::map<int, bool> iconsDone;
    for (const scr::CatalogueEntry& e : cat.levels) {
        if (!only.empty() && std::find(only.begin(), only.end(), e.level) == only.end()) continue;
        if (e.templatePath.empty()) {
            std::fprintf(stderr, "level-preview: level %d: %s\n", e.level, e.problem.c_str());
            ++failed;
            continue;
        }
        // Solving the stages takes most of the time and only --out needs their pictures; icons are
        // made from the start picture alone.
        LevelPictures l = RenderLevel(e, !outDir.empty());
        if (!l.error.empty()) {
            std::fprintf(stderr, "level-preview: level %d (%s): %s\n", e.level, e.templatePath.c_str(),
                         l.error.c_str());
            ++failed;
        }
        // Levels may share an icon index, so the first one with a picture supplies the icon and
        // later ones skip it. The map is looked up last, so an index is entered only when its icon
        // is about to be made.
        if (!iconsDir.empty() && !l.pictures.empty() && e.iconIndex >= 0 && !iconsDone[e.iconIndex]) {
            iconsDone[e.iconIndex] = true;
            failed += !Save(Icon(l.pictures.front()),
                            (fs::path(iconsDir) / ("icon_" + std::to_string(e.iconIndex) + ".png")).string());
        }
        if (!outDir.empty())
            for (size_t s = 0; s < l.pictures.size(); ++s)
                failed += !Save(
                    l.pictures[s],
                    (fs::path(outDir) /
                     Name("level_", e.level, s == 0 ? "_start.png" : ("_stage_" + std::to_string(s) + ".png").c_str()))
                        .string());
        // The level is moved away, so this has to follow the saving of its icon and pictures.
        all.push_back(std::move(l));
    }
    if (!outDir.empty()) {
        const std::string sheet = (fs::path(outDir) / "contact_sheet.png").string();
        failed += !Save(ContactSheet(all), sheet);
        std::printf("level-preview: %zu levels into %s (contact sheet %s)\n", all.size(), outDir.c_str(),
                    sheet.c_str());
    }
    if (!iconsDir.empty()) std::printf("level-preview: %zu icons into %s\n", iconsDone.size(), iconsDir.c_str());
    // The engine is reset and the preferences closed before their directory is removed, so nothing
    // is still using it.
    eng::Engine::Get().Reset();
    eng::PlayerPrefs::Close();
    fs::remove_all(scratch, ec);
    return failed ? 1 : 0;
}
