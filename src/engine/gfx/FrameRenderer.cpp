#include "engine/gfx/FrameRenderer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Damage.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/WorkerPool.h"

namespace eng {

FrameRenderer& FrameRenderer::Get() {
    static FrameRenderer fr;
    return fr;
}

FrameRenderer::FrameRenderer() : list_(std::make_unique<DrawList>()) {}
// Defined here because the header only declares DrawList and WorkerPool, and unique_ptr needs the
// full types to delete them.
FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::SetThreadCount(int threads) { threads_ = std::max(0, threads); }

int FrameRenderer::threadCount() const {
    if (threads_ > 0) return threads_;
    // Asked once: the affinity mask and the environment do not change under a running game.
    static const int automatic = WorkerPool::DefaultThreads(kMaxAutoThreads);
    return automatic;
}

// Replaces the target when the screen size has changed, so a reference kept from an earlier call
// may dangle afterwards.
RenderTexture& FrameRenderer::target() {
    const int w = Graphics::ScreenWidth(), h = Graphics::ScreenHeight();
    if (!target_ || target_->width() != w || target_->height() != h) {
        target_ = std::make_unique<RenderTexture>(w, h, 0, TextureFormat::RGBA8);
        target_->Create();
    }
    return *target_;
}

namespace {
// Edges count as overlap: a box ending at x = 5 is kept for a view starting at x = 5. Depth is
// ignored.
bool Overlaps(const Bounds& b, const Rect& r) {
    const Vec3 mn = b.min(), mx = b.max();
    return mx.x >= r.xMin() && mn.x <= r.xMax() && mx.y >= r.yMin() && mn.y <= r.yMax();
}
}  // namespace

namespace {
void CopyRects(const RenderTexture& t, const std::vector<IntRect>& rects, std::vector<uint8_t>& out) {
    out.clear();
    const size_t bpt = size_t(t.bytesPerTexel()), stride = size_t(t.width()) * bpt;
    for (const IntRect& r : rects)
        for (int y = r.yMin; y < r.yMax; ++y) {
            const uint8_t* row = t.data() + size_t(y) * stride + size_t(r.xMin) * bpt;
            out.insert(out.end(), row, row + size_t(r.width()) * bpt);
        }
}

bool SameAsCopy(const RenderTexture& t, const std::vector<IntRect>& rects, const std::vector<uint8_t>& copy) {
    const size_t bpt = size_t(t.bytesPerTexel()), stride = size_t(t.width()) * bpt;
    size_t at = 0;
    for (const IntRect& r : rects)
        for (int y = r.yMin; y < r.yMax; ++y) {
            const size_t n = size_t(r.width()) * bpt;
            if (std::memcmp(t.data() + size_t(y) * stride + size_t(r.xMin) * bpt, copy.data() + at, n) != 0)
                return false;
            at += n;
        }
    return true;
}
}  // namespace

void FrameRenderer::Render() {
    RenderTexture& rt = target();
    ActiveTargetScope scope(&rt);
    const Mat4 savedVp = Graphics::ViewProjection();
    lastDrawCount_ = 0;
    const int threads = threadCount();
    if (threads <= 1)
        pool_.reset();
    else if (!pool_ || pool_->threadCount() != threads)
        pool_ = std::make_unique<WorkerPool>(threads);
    // Kept bytes are only a base to build on when nobody else wrote into them.
    const bool ownBytes = drawnTarget_ == &rt && drawnVersion_ == rt.version() && !redrawAll_;
    redrawAll_ = false;
    Record(rt);
    const bool flushed = list_->flushedWhileRecording();
    Damage damage(rt.fullRect());
    if (!list_->Compare(rt, damage) || !ownBytes) damage.AddAll();
    if (flushed)
        list_->ForgetKept();
    else
        list_->KeepForCompare(rt);
    bool plain = flushed;
    for (const Pass& p : passes_) plain = plain || !p.rec.record;
    Graphics::SetViewProjection(Mat4(1));
    // Recorded passes say what they change before anything is drawn.
    const std::vector<Pass> passes = passes_;  // a pass may add or remove passes
    for (const Pass& p : passes)
        if (p.rec.record) {
            RenderTexture::SetActive(&rt);
            Damage own(rt.fullRect());
            p.rec.record(rt, own, damage);
            // Under a pass that hides everything below, only its own changes and later ones
            // can show (the kept bytes are then the cover's: when it stops hiding, its own
            // change damages all it covered).
            if (ownBytes && p.rec.hidesBelow && p.rec.hidesBelow(rt)) damage.Reset(rt.fullRect());
            for (const IntRect& r : own.rects()) damage.Add(r);
        }
    Graphics::SetViewProjection(savedVp);
    // A kernel that may ignore the scissor is drawn whole, unless nothing changed at all.
    const bool partial = !plain && (damage.empty() || list_->allBandSafe());
    const std::vector<IntRect>* region = partial ? &damage.rects() : nullptr;
    // What the damaged texels held, so a redraw that comes out the same (a pulse too small
    // to move a texel) is no new frame to present; a whole redraw is taken as new.
    const bool compareBytes = partial && !damage.coversScreen();
    if (compareBytes) CopyRects(rt, damage.rects(), before_);
    // A pass that replaces what lay below it leaves only its holes to draw below it.
    int restorer = -1;
    std::vector<IntRect> holes;
    // Not when the kept bytes are no base (a full redraw draws everything, its own way).
    if (partial && ownBytes)
        for (size_t i = passes.size(); i-- > 0 && restorer < 0;)
            if (passes[i].rec.restoreBelow && passes[i].rec.restoreBelow(rt, damage.rects(), holes)) restorer = int(i);
    restoredBelow_ = restorer >= 0;
    const std::vector<IntRect>* below = restorer >= 0 ? &holes : region;
    if (restorer >= 0 && holes.empty())
        list_->Drop();
    else
        list_->Replay(rt, pool_.get(), below);
    Graphics::SetViewProjection(Mat4(1));
    for (size_t i = 0; i < passes.size(); ++i) {
        if (int(i) < restorer && holes.empty()) continue;
        const Pass& p = passes[i];
        RenderTexture::SetActive(&rt);
        if (p.rec.draw)
            p.rec.draw(rt, int(i) < restorer ? below : region);
        else if (p.fn)
            p.fn(rt);
    }
    Graphics::SetViewProjection(savedVp);
    lastRedrawArea_ = partial ? damage.area() : (long long)rt.width() * rt.height();
    if (plain) {
        // Nothing says what a plain pass changed: only the bytes can (one compare and a copy).
        const size_t bytes = rt.byteSize();
        changed_ = previous_.size() != bytes || std::memcmp(previous_.data(), rt.data(), bytes) != 0;
        if (changed_) previous_.assign(rt.data(), rt.data() + bytes);
    } else {
        changed_ = !damage.empty() && !(compareBytes && SameAsCopy(rt, damage.rects(), before_));
        std::vector<uint8_t>().swap(previous_);
    }
    if (changed_) {
        changedFrom_ = partial ? frameNumber_ : 0;
        changedRect_ = partial ? damage.bounds() : rt.fullRect();
        ++frameNumber_;
        rt.MarkDirty(changedRect_);
    }
    drawnTarget_ = &rt;
    drawnVersion_ = rt.version();
}

void FrameRenderer::Record(RenderTexture& rt) {
    DrawList::Recording recording(*list_, rt, pool_.get());
    const std::vector<Camera*> cameras = Camera::allCameras();
    if (cameras.empty()) list_->AddClear(Rgba(0, 0, 0, 1));
    std::vector<Renderer*> list;
    for (size_t ci = 0; ci < cameras.size(); ++ci) {
        Camera* cam = cameras[ci];
        if (cam->clearColor || ci == 0) list_->AddClear(cam->backgroundColor);
        Graphics::SetViewProjection(cam->viewProjectionMatrix());
        const Rect view = cam->WorldRect();
        list.clear();
        for (Renderer* r : Renderer::All()) {
            if (!r->isVisible()) continue;
            // Sprites know their box exactly; generated meshes may not have refreshed theirs.
            if (dynamic_cast<SpriteRenderer*>(r) && !Overlaps(r->bounds(), view)) continue;
            list.push_back(r);
        }
        struct Key {
            int order;
            float z;
            int created;
        };
        std::vector<std::pair<Key, Renderer*>> keyed;
        keyed.reserve(list.size());
        for (Renderer* r : list) keyed.push_back({{r->sortingOrder, r->bounds().center.z, r->creationOrder()}, r});
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            if (a.first.order != b.first.order) return a.first.order < b.first.order;
            if (a.first.z != b.first.z) return a.first.z > b.first.z;  // farther first
            return a.first.created < b.first.created;
        });
        for (auto& [key, r] : keyed) {
            r->Render();
            ++lastDrawCount_;
        }
    }

    if (Camera* cam = Camera::main()) {
        Graphics::SetViewProjection(cam->viewProjectionMatrix());
        std::vector<ParticleSystem*> systems = ParticleSystem::All();
        std::stable_sort(systems.begin(), systems.end(),
                         [](ParticleSystem* a, ParticleSystem* b) { return a->sortingOrder < b->sortingOrder; });
        MaterialPropertyBlock overrides;
        for (ParticleSystem* ps : systems) {
            if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
            overrides.SetTexture(
                ShaderIds::MainTex(),
                ps->texture ? ps->texture : std::static_pointer_cast<Texture>(Texture2D::WhiteTexture()));
            const Material& mat = *Material::DefaultSprite();
            const Mesh& mesh = ps->BuildMesh();
            if (mat.shader() && mesh.vertexCount() > 0 && !mesh.triangles().empty())
                list_->AddDraw(mesh, Mat4(1), mat, *mat.shader(), nullptr, &overrides, Graphics::ViewProjection());
        }
    }
}

// Ids come from one counter shared by both kinds of pass, and position in passes_ is the drawing
// order.
int FrameRenderer::AddOverlayPass(OverlayPass pass) {
    passes_.push_back({nextId_, std::move(pass), {}});
    return nextId_++;
}

int FrameRenderer::AddOverlayPass(RecordedPass pass) {
    passes_.push_back({nextId_, {}, std::move(pass)});
    return nextId_++;
}

void FrameRenderer::RemoveOverlayPass(int id) {
    passes_.erase(std::remove_if(passes_.begin(), passes_.end(), [id](const Pass& p) { return p.id == id; }),
                  passes_.end());
}

// A hookId_ of -1 means not installed; RemoveHook restores it, so the hook can be installed again.
void FrameRenderer::InstallHook() {
    if (hookId_ >= 0) return;
    hookId_ = Engine::Get().AddHook(FramePhase::Render, [this] { Render(); });
}

void FrameRenderer::RemoveHook() {
    if (hookId_ < 0) return;
    Engine::Get().RemoveHook(hookId_);
    hookId_ = -1;
}

}  // namespace eng
