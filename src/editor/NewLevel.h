// NewLevel: scrubla --new-level NAME [--description TEXT] makes a level from SVG files
// that follow the shipped levels' conventions, in art/levels/ of the source content
// (the build's content/.source, else the --content-dir folder):
//     NAME_back.svg       the picture beneath (required)
//     NAME_target1.svg    stage 1's cover, the layer to erase (required); NAME_target2.svg,
//                         ... one per further stage, all drawn from the start
//     NAME_step1.svg      optional: shown once stage 1 is solved (NAME_step2.svg, ...)
// Every layer shares the picture's frame (SVG units are hundredths of a world unit, y
// down, the viewBox origin the world origin), so each sprite file puts its pivot at the
// viewBox origin, at 200 pixels a unit. It writes:
//   - art/levels/NAME_*.sprite.json for each SVG;
//   - levels/level_D.json, D the next design id: the picture, each target with its mask,
//     the stages (target as rendererMasks and hintMasks, objectDisabled the target,
//     objectEnabled the next step), and per stage a StepK with a valid point at the
//     target's centre and a keep-point in the picture corner farthest from it, to be
//     placed properly in the editor (scrubla --edit N);
//   - the catalogue entry in the next free place (the last sub-scene while it holds
//     fewer than ten levels, else a new LevelSubscene_K with its pool), icon index D - 1;
//   - the description row "D" in the language table: the English text given, the other
//     twelve marked with kUnwrittenText, which --check-levels reports until they are written.
// Refuses (one line, exit 2) when a file it would write exists or the SVGs are missing.
#pragma once

#include <string>

#include "levelcheck/LevelCheck.h"

namespace scr {

inline constexpr const char* kUnwritten = kUnwrittenText;

// Returns the exit code; prints what it made or why not.
int MakeNewLevel(const std::string& name, const std::string& description);

}  // namespace scr
