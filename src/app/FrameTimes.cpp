/*
 * Takes a wall-clock reading around a frame and keeps it in memory with a phase name; the
 * destructor writes the list out, so no file work falls between Begin and End. Begin also notes
 * the asset work counter, and End compares it to decide whether the frame counts as art. Without a
 * file name the methods return at once.
 */
#include "app/FrameTimes.h"

#include <cstdio>
#include <cstdlib>

#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "screens/CanvasController.h"
#include "screens/Dialog.h"

namespace scr {
namespace {

const char* PhaseNow(bool assetWork) {
    if (assetWork) return "art";
    auto& engine = eng::Engine::Get();
    auto* hud = engine.FindObjectOfType<CanvasController>();
    if (hud && (hud->levelLoadRunning() || hud->startLoadRunning())) return "transition";
    for (Dialog* d : engine.FindObjectsOfType<Dialog>())
        if (d->IsOpen()) return "dialog";
    if (hud && hud->buttonNext && hud->buttonNext->gameObject()->activeInHierarchy()) return "win";
    if (eng::Input::anyPointerDown()) return "stroke";
    return "idle";
}

}  // namespace

FrameTimes::FrameTimes() {
    // A variable that is set but empty leaves the timing off.
    if (const char* f = std::getenv("SCRUBLA_FRAME_TIMES"); f && *f) file_ = f;
    if (enabled()) entries_.reserve(1 << 16);
}

void FrameTimes::Begin() {
    if (!enabled()) return;
    assetWork_ = eng::Assets::WorkCount();
    start_ = std::chrono::steady_clock::now();
}

void FrameTimes::End() {
    if (!enabled()) return;
    // The clock is read before PhaseNow searches the scene, so that search is not part of the
    // time.
    const float ms = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start_).count();
    if (++frame_ == 1) return;
    entries_.push_back({frame_, ms, PhaseNow(eng::Assets::WorkCount() != assetWork_)});
}

FrameTimes::~FrameTimes() {
    if (!enabled()) return;
    FILE* out = std::fopen(file_.c_str(), "w");
    if (!out) {
        eng::Log::Error("SCRUBLA_FRAME_TIMES: cannot write ", file_);
        return;
    }
    for (const Entry& e : entries_) std::fprintf(out, "%ld %.3f %s\n", e.frame, double(e.ms), e.phase);
    std::fclose(out);
}

}  // namespace scr
