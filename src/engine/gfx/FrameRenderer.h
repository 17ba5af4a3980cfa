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
// frame exists: a frame whose bytes equal the last one's keeps the number (frameChanged()
// false), so an idle window presents nothing. The target follows Graphics' screen size.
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

class DrawList;
class WorkerPool;

class FrameRenderer {
public:
    static FrameRenderer& Get();

    void Render();
    RenderTexture& target();

    using OverlayPass = std::function<void(RenderTexture& target)>;
    int AddOverlayPass(OverlayPass pass);
    void RemoveOverlayPass(int id);

    // Adds a Render hook to the engine's frame (once; later calls do nothing).
    void InstallHook();
    void RemoveHook();

    // Renderers drawn by the last Render (all cameras), for tests and tools.
    int lastDrawCount() const { return lastDrawCount_; }
    // Whether the last Render's bytes differ from the frame before (or its size changed).
    bool frameChanged() const { return changed_; }
    // Counts the frames that came out different; never 0.
    uint64_t frameNumber() const { return frameNumber_; }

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
        OverlayPass fn;
    };
    std::vector<Pass> passes_;
    int nextId_ = 1;
    int hookId_ = -1;
    int lastDrawCount_ = 0;
    bool changed_ = true;
    uint64_t frameNumber_ = 1;
    std::vector<uint8_t> previous_;  // the last frame's bytes, to tell an unchanged frame
};

}  // namespace eng
