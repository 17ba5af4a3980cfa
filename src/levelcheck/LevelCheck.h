// LevelCheck: proves every level of the content folder by machine (scrubla --check-levels,
// run in CI). For the catalogue: every level's (sub-scene, position) pair points into
// that sub-scene's template list, there are more than 20 levels, and the icon indices
// repeat none. For every level:
//   - its template loads and is made without an error line, and every asset it names
//     exists (file, object and field named otherwise);
//   - its description key (the designId) has all 13 texts, each drawn by its language's
//     font without a missing glyph;
//   - its sprites' art is not cut off by their texture's edge (unless "fullBleed");
//   - every stage's hint masks are among its rendererMasks, none twice;
//   - its keep-points lie 2 x r_max (the largest skin's radius) from the visible target
//     and from every valid point, its valid points inside the visible target
//     (levelcheck/Fairness.h), at phases over the loop when its points move;
//   - with every skin: the stroke planner solves it in one stroke through the real
//     pointer path (press, drags over frames, release) on the main scene's own erasing
//     objects; careless strokes (a straight line along the valid points, a wide zig-zag
//     over the picture) fail; a person's scrub of the visible target, across or down,
//     wins (not asked of a stage marked "trick").
// Before the levels each skin's radius is measured (levelcheck/SkinReach.h). It prints
// a line per skin, per level, per problem (naming level, stage and point) and per
// stage's fairness figures, then a summary; it returns 1 when anything failed.
//     eng::Assets::SetContentDir(dir);  RegisterModules();  return scr::CheckLevels(stdout);
// Traps: levels run one after another in one process; the engine is reset between them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "levelcheck/LevelScene.h"

namespace scr {

// A language-table text still to be written begins with this mark (the new-level scaffold
// writes it); the check reports it.
inline constexpr const char* kUnwrittenText = "@todo";

struct LevelCheckOptions {
    bool strokes = true;  // false: only the quick content checks
    // One level file (a content path) instead of the catalogue: the same lines for it
    // alone, without the skins' measurement or the catalogue's own rules (the level
    // editor's full check).
    std::string onlyTemplate;
    // Where to write that level's findings as JSON for drawing them ("" for none).
    std::string findingsFile;
};

int CheckLevels(std::FILE* out, const LevelCheckOptions& options = {});

// The pieces, for tests and tools.
struct CatalogueEntry {
    int level = 0;  // designed level, from 1
    int subscene = -1, position = -1;
    int iconIndex = -1;        // levelIconIndices_Config_1, -1 when the list is short
    std::string templatePath;  // "" when the entry does not lead to a template
    std::string problem;
};
struct Catalogue {
    std::vector<std::string> problems;  // about the catalogue as a whole
    std::vector<CatalogueEntry> levels;
};
Catalogue ReadCatalogue();
// Assets a template names that do not exist: "object Level_05/Cloud, SpriteRenderer.sprite:
// art/levels/x.png does not exist".
std::vector<std::string> MissingAssets(const std::string& templatePath);
// The designId a template's LevelController gives, or -1.
int DesignIdOf(const std::string& templatePath);
// Checks description texts against the language table and the per-language fonts of the
// shipped localization manager, which it makes once (so make it before, and drop it
// before, any engine reset).
class DescriptionCheck {
public:
    DescriptionCheck();
    ~DescriptionCheck();
    // What is wrong with the texts of `designId`'s key.
    std::vector<std::string> Problems(int designId);

private:
    struct State;
    State* s_;
};
// Plays the level alone; the problems of its stages (and its template's error lines).
struct StrokeReport {
    int stages = 0;
    int stagesWithInvalid = 0;
    int skins = 0;       // skins each stage was played with
    int scrubbable = 0;  // stages (not tricks) a person's scrub wins with every skin
    int tricks = 0;
    std::vector<std::string> problems;
    // Per stage played, its fairness figures: "stage 1  fairness: keep-points 0.95 from ...".
    std::vector<std::string> figures;
    int designId = -1;
    std::vector<StageCheck> stageChecks;  // per stage played, what the checker saw
};
StrokeReport CheckStrokes(const std::string& templatePath, bool strokes = true);

}  // namespace scr
