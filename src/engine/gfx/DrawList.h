// DrawList: the frame renderer's record of one frame's clears and renderer draws into its
// colour target, replayed afterwards in horizontal bands on a worker pool.
//
//     eng::DrawList list;
//     { eng::DrawList::Recording rec(list, target, &pool);  ...renderers draw... }
//     list.Replay(target, &pool);   // same bytes as drawing each item at its turn
// While a Recording is open, renderers (Renderer::DrawMeshWith) append their draws here
// instead of drawing. Any other draw or clear (Graphics::DrawMesh, Graphics::Clear) first
// replays what was recorded, so it still sees everything before it drawn.
// Each band runs the whole list in order with the rasterizer's scissor set to its rows, so
// texels get exactly the single-threaded values. Only kernels marked band-safe
// (Shader::SetBandSafe) are split into bands; any other runs alone on the calling thread,
// over the whole target, between the bands before and after it.
// Changes: each item keeps what its kernel reads (mesh and version, matrices, every
// property with its textures' versions) and a conservative screen box, so Compare can
// tell the screen rectangles in which this frame's list draws differently from the last
// one's, and Replay can redraw only those (the scissor is cut to each rectangle).
// Traps: a recorded draw points at its mesh, material and property block (overrides are
// copied), which must stay unchanged until the replay; the frame renderer replays before
// any game code runs again. Kernels must not change shared state while bands run.
#pragma once

#include <vector>

#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"

namespace eng {

class Mesh;
class RenderTexture;
class WorkerPool;

class DrawList {
public:
    void AddClear(const Rgba& color);
    void AddDraw(const Mesh& mesh, const Mat4& model, const Material& material, const Shader& shader,
                 const MaterialPropertyBlock* block, const MaterialPropertyBlock* overrides,
                 const Mat4& viewProjection);
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }

    // Draws every item into `target` and empties the list. A null pool or one thread
    // draws on the caller without scissor, as immediate drawing would. With `region`
    // only its rectangles are drawn, each by the items whose boxes reach into it.
    void Replay(RenderTexture& target, WorkerPool* pool, const std::vector<IntRect>* region = nullptr);
    // Empties the list without drawing (what it would draw is known to be covered).
    void Drop();

    // Adds to `damage` the boxes of the items of this list and of the one kept by the last
    // KeepForCompare that are not paired with an equal item of the other, in order. False
    // when the lists cannot be compared (none kept, or another target size): then
    // everything is damaged.
    bool Compare(const RenderTexture& target, class Damage& damage);
    // Keeps this list's items as the next Compare's reference (call before Replay).
    void KeepForCompare(const RenderTexture& target);
    void ForgetKept() { kept_.clear(), keptValid_ = false; }
    // Whether every recorded kernel honours a scissor (partial redraws need that).
    bool allBandSafe() const;
    // Whether a draw or clear outside the list replayed part of it while recording.
    bool flushedWhileRecording() const { return flushed_; }

    class Recording {
    public:
        Recording(DrawList& list, RenderTexture& target, WorkerPool* pool);
        ~Recording();  // leaves what is recorded for the owner's Replay
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;
    };
    // The list recording draws into `target` (null when none is, or for another target).
    static DrawList* RecordingInto(const RenderTexture* target);
    // Replays the recording list now, when there is one with anything in it.
    static void FlushRecording();

private:
    // What decides an item's texels, and where they can be.
    struct Key {
        bool clear = false;
        Rgba color{0};
        ShaderKernel kernel = nullptr;
        const Mesh* mesh = nullptr;
        uint64_t meshVersion = 0;
        Mat4 model{1};
        Mat4 viewProjection{1};
        size_t stateFrom = 0, stateTo = 0;  // words in state_ / keptState_
        IntRect box;                        // empty until worked out
        bool boxKnown = false;
    };
    struct Item {
        bool clear = false;
        Rgba color{0};
        const Mesh* mesh = nullptr;
        Mat4 model{1};
        const Material* material = nullptr;
        const MaterialPropertyBlock* block = nullptr;
        MaterialPropertyBlock overrides;
        bool hasOverrides = false;
        ShaderKernel kernel = nullptr;
        bool bandSafe = false;
        Mat4 viewProjection{1};
        Key key;
    };
    Item& Next();
    void MakeKey(Item& item);
    IntRect BoxOf(const Item& item, const RenderTexture& target) const;
    static bool SameKey(const Key& a, const std::vector<uint64_t>& sa, const Key& b, const std::vector<uint64_t>& sb);
    IntRect RunItem(const Item& item, RenderTexture& target, const IntRect& scissor) const;
    IntRect RunBands(size_t from, size_t to, RenderTexture& target, WorkerPool* pool, const IntRect& area);

    std::vector<Item> items_;  // reused from frame to frame: overrides keep their storage
    size_t count_ = 0;
    std::vector<IntRect> bandTouched_;
    std::vector<uint64_t> state_;  // this frame's item states, end to end
    std::vector<Key> kept_;
    std::vector<uint64_t> keptState_;
    int keptW_ = 0, keptH_ = 0;
    bool keptValid_ = false;
    bool flushed_ = false;
};

}  // namespace eng
