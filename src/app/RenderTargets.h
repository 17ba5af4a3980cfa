// RenderTargets: the game's live off-screen targets (the eraser's brush target and every
// mask of the erasable renderers), for the F9 snapshot, --dump-targets and the content
// hashes that a stroke recording keeps.
//
//     for (const auto& t : scr::LiveRenderTargets()) ... t.name, *t.texture ...
//     scr::WriteRenderTargets("shots", "f120-");   // shots/f120-brush.png, ...
// Names: "brush" (one controller) or "brush:<object path>", and the object path of each
// mask's renderer ("Level_03/Cloud"). Masks are single-channel and written as grey PNGs
// whose white is erased; rows come out top first, as the picture is seen.
#pragma once

#include <string>
#include <vector>

#include "engine/gfx/RenderTexture.h"
#include "engine/platform/StrokeRecord.h"

namespace scr {

struct LiveTarget {
    std::string name;
    const eng::RenderTexture* texture = nullptr;
};

// Sorted by name; targets without pixels are left out.
std::vector<LiveTarget> LiveRenderTargets();
std::vector<eng::TargetDigest> DigestRenderTargets();
// Writes every live target into `dir` (created when missing); the number written, or -1
// (and one error line) when a file could not be written.
int WriteRenderTargets(const std::string& dir, const std::string& prefix);

}  // namespace scr
