// Helpers the benchmark programs share. scripts/bench copies bench/ into an older
// commit's tree too, so these work against builds that lack newer calls.
#pragma once

#include <filesystem>
#include <string>

#include "engine/platform/CommandLine.h"
#include "engine/platform/ContentDir.h"

namespace bench {

// The build's content folder (generated art included) sits beside bench/; a tree built
// elsewhere falls back to the usual search.
inline std::string BuiltContent() {
    const std::string built = eng::ContentDir::BinaryDir() + "/../content";
    return std::filesystem::is_directory(built + "/art/erase") ? built : eng::CommandLine::DefaultContentDir();
}

// A full redraw each time: the frame renderer would otherwise redraw nothing of a frame
// in which nothing changed (builds that always draw in full have no RedrawAll).
template <class F>
void RenderAll(F& fr) {
    if constexpr (requires { fr.RedrawAll(); }) fr.RedrawAll();
    fr.Render();
}

}  // namespace bench
