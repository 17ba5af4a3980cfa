// Shared set-up of the fuzz harnesses: the game's modules registered as the game binary
// registers them, the content folder of the fuzz build, no window and no sound card.
#pragma once

#include <cstdlib>
#include <string>

#include "app/SceneList.h"
#include "app/Session.h"
#include "engine/content/Assets.h"
#include "engine/core/Log.h"

namespace fuzz {

inline bool InitModules() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::Assets::SetContentDir(SCRUBLA_BUILD_DIR "/content");
    scr::RegisterModules();
    scr::StartSession();  // for the whole run of the harness
    return true;
}

// Keeps one input's log lines off stderr (millions of them would drown the fuzzer's own).
using Quiet = eng::LogCapture;

// A crash the sanitizers would not see: a broken promise of the code under test.
[[noreturn]] inline void Broken(const std::string& what) {
    fprintf(stderr, "broken: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz
