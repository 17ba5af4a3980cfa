// FrameRenderer: draws one frame into an RGBA8 colour target of the screen's size.
//
// Order: for each camera by depth, clear (when the camera asks) and draw every visible
// renderer it sees by sorting order; then every playing particle system by sorting order;
// then the overlay passes in order of addition (the UI layer adds its canvases there).
//     auto& fr = eng::FrameRenderer::Get();
//     int id = fr.AddOverlayPass([](eng::RenderTexture& target) { ...draw UI... });
//     fr.Render();                       // or InstallHook(): renders in every Engine::Step
//     eng::SavePNG(fr.target(), "shot.png");
// The target's pixels are what the presenter uploads; frameNumber() tells it that a new
// frame exists: a frame in which nothing changed, or whose redraw came out the same, keeps
// the number (frameChanged() false), so an idle window presents nothing, and changedRect()
// is what differs from the frame numbered changedFrom(). The target follows Graphics'
// screen size.
// Redrawing only what changed: the draw list and every recorded overlay pass compare what
// they would draw with what they drew last frame (DrawList::Compare); only the damaged
// rectangles are drawn again, each through the scissor, so the bytes are exactly a full
// redraw's, and a frame with no damage draws nothing. A plain overlay pass (drawing
// straight into the target) or an immediate draw while recording makes every frame a
// full redraw again, told apart from the last one by its bytes; a kernel that is not
// band-safe (it may ignore the scissor) is drawn whole whenever anything changed.
// Traps: the kept bytes are the base of the next frame, so a write into target() from
// outside (its version moves) costs one full redraw; change tracking trusts versions, so
// texels written straight into a texture need MarkDirty (or Apply) to show.
// With no camera the frame is cleared to black and overlays still draw.
// Speed: the cameras' clears and the renderers' and particles' draws are recorded first
// (single-threaded: caches such as masked textures refresh then), then drawn in bands of
// rows on a small worker pool, each band in the same order, so the frame is byte for byte
// the single-threaded one. Overlay passes run afterwards on the calling thread.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/gfx/RenderTexture.h"

namespace eng {

class Damage;
class DrawList;
class WorkerPool;

class FrameRenderer {
public:
    static FrameRenderer& Get();

    void Render();
    RenderTexture& target();

    using OverlayPass = std::function<void(RenderTexture& target)>;
    int AddOverlayPass(OverlayPass pass);
    // A pass that first records what it will draw, adding to the damage the rectangles in
    // which that differs from its last record, then draws it: only inside the region's
    // rectangles when given one, else everywhere.
    struct RecordedPass {
        // `before`: the frame's damage from the scene and earlier passes so far.
        std::function<void(RenderTexture& target, Damage& damage, const Damage& before)> record;
        std::function<void(RenderTexture& target, const std::vector<IntRect>* region)> draw;
        // Optional, asked after record: true when the pass paints every texel whatever lies
        // below, so changes drawn before it (the scene, earlier passes) cannot show.
        std::function<bool(const RenderTexture& target)> hidesBelow;
        // Optional, asked before anything is drawn when the frame is drawn in part: true
        // when the pass's draw will set every byte of the region without reading what the
        // scene and earlier passes put there, except inside the rectangles it leaves in
        // `redraw` (it paints all of it, or has just put back a copy of what lay there).
        // Then only those rectangles of the scene and earlier passes are drawn.
        std::function<bool(RenderTexture& target, const std::vector<IntRect>& region, std::vector<IntRect>& redraw)>
            restoreBelow;
    };
    int AddOverlayPass(RecordedPass pass);
    void RemoveOverlayPass(int id);

    // The next Render draws everything (for benchmarks of whole frames).
    void RedrawAll() { redrawAll_ = true; }

    // Adds a Render hook to the engine's frame (once; later calls do nothing).
    void InstallHook();
    void RemoveHook();

    // Renderers drawn by the last Render (all cameras), for tests and tools.
    int lastDrawCount() const { return lastDrawCount_; }
    // Whether the last Render's bytes differ from the frame before (or its size changed).
    bool frameChanged() const { return changed_; }
    // Counts the frames that came out different; never 0.
    uint64_t frameNumber() const { return frameNumber_; }
    // Where the current frame differs from frame changedFrom() (0: from any, take all).
    IntRect changedRect() const { return changedRect_; }
    uint64_t changedFrom() const { return changedFrom_; }
    // Texels the last Render drew again (0 for a frame in which nothing changed).
    long long lastRedrawArea() const { return lastRedrawArea_; }
    // Whether the last Render left the scene and earlier passes undrawn for a pass that
    // replaces what lay below it.
    bool restoredBelow() const { return restoredBelow_; }

    // Threads drawing the frame: 0 (the default) picks WorkerPool::DefaultThreads (the
    // affinity mask's CPUs, at most kMaxAutoThreads, or SCRUBLA_THREADS); 1 draws
    // everything on the calling thread.
    static constexpr int kMaxAutoThreads = 8;
    void SetThreadCount(int threads);
    int threadCount() const;

private:
    FrameRenderer();
    ~FrameRenderer();
    void Record(RenderTexture& rt);
    std::unique_ptr<RenderTexture> target_;
    std::unique_ptr<DrawList> list_;
    std::unique_ptr<WorkerPool> pool_;
    int threads_ = 0;
    struct Pass {
        int id;
        OverlayPass fn;    // plain passes
        RecordedPass rec;  // recorded ones
    };
    std::vector<Pass> passes_;
    int nextId_ = 1;
    int hookId_ = -1;
    int lastDrawCount_ = 0;
    bool changed_ = true;
    bool redrawAll_ = false;
    uint64_t frameNumber_ = 1;
    IntRect changedRect_;
    uint64_t changedFrom_ = 0;
    long long lastRedrawArea_ = 0;
    bool restoredBelow_ = false;
    const RenderTexture* drawnTarget_ = nullptr;  // the target and its version after the last Render
    uint64_t drawnVersion_ = 0;
    std::vector<uint8_t> previous_;  // the last full redraw's bytes, while plain passes draw
    std::vector<uint8_t> before_;    // the damaged texels before their redraw
};

}  // namespace eng
