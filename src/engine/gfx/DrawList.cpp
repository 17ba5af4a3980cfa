/*
 * Records clears and draws into reusable slots and turns them into texels later. Appending an item
 * also builds its key, a snapshot of what decides its texels, with property state stored as a
 * range of words in one shared vector. Compare matches these keys against the kept ones to find
 * damaged rectangles, and KeepForCompare saves them for next time. Both need the live count, which
 * Replay and Drop set to zero, so they come first. Replay with a region also relies on the screen
 * boxes those two fill in. One global names the list being recorded, and the static functions work
 * through it.
 */
#include "engine/gfx/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gfx/Damage.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/WorkerPool.h"

namespace eng {

namespace {
struct RecordingState {
    DrawList* list = nullptr;
    RenderTexture* target = nullptr;
    WorkerPool* pool = nullptr;
};
RecordingState gRecording;

constexpr long long kSmallArea = 128 * 128;

// Bands a few times the thread count, so a band full of sprites does not hold up the rest.
int BandRows(int height, int threads) { return std::max(16, (height + threads * 4 - 1) / (threads * 4)); }

// Does no clipping: the rectangle must lie inside the target. For four-byte texels the first row
// is written one by one, then copied to the rows below.
void FillRect(RenderTexture& t, const Rgba& color, const IntRect& r) {
    const size_t w = size_t(t.width()), x0 = size_t(r.xMin), n = size_t(r.width());
    if (t.format() == TextureFormat::R8) {
        for (int y = r.yMin; y < r.yMax; ++y) std::memset(t.data() + size_t(y) * w + x0, ToByte(color.r), n);
        return;
    }
    const Rgba8 c = ToRgba8(color);
    uint8_t* row = t.data() + (size_t(r.yMin) * w + x0) * 4;
    for (size_t x = 0; x < n; ++x) std::memcpy(row + x * 4, &c, 4);
    for (int y = r.yMin + 1; y < r.yMax; ++y) std::memcpy(t.data() + (size_t(y) * w + x0) * 4, row, n * 4);
}

bool Overlap(const IntRect& a, const IntRect& b) { return !a.Intersect(b).empty(); }

// Kernels that place a mesh through ViewProjection() * model, so its box on screen follows
// from its vertices; any other draw may touch the whole target.
bool PlacesByViewProjection(ShaderKernel k) {
    // Matches by kernel pointer, so another shader sharing one of these kernels counts too. A name
    // that is not found is passed over, which at worst gives a box of the whole target.
    for (const char* name : {"sprite", "erasable sprite", "unlit color"})
        if (const Shader* s = Shader::Find(name); s && s->kernel() == k) return true;
    return false;
}
}  // namespace

DrawList::Recording::Recording(DrawList& list, RenderTexture& target, WorkerPool* pool) {
    // Whatever an earlier recording still holds must be drawn before its list and target are
    // overwritten here.
    FlushRecording();
    gRecording = {&list, &target, pool};
    // Reset after the flush, since the list just flushed may be this same one and would have set
    // the flag.
    list.flushed_ = false;
}

// Clears the global rather than restoring an earlier recording, so recordings do not nest.
DrawList::Recording::~Recording() { gRecording = {}; }

DrawList* DrawList::RecordingInto(const RenderTexture* target) {
    return target && gRecording.target == target ? gRecording.list : nullptr;
}

void DrawList::FlushRecording() {
    if (gRecording.list && !gRecording.list->empty()) {
        // The recording stays open, and later draws start again from the first slot. From then on
        // the list holds only the tail of the frame, which this flag reports.
        gRecording.list->flushed_ = true;
        gRecording.list->Replay(*gRecording.target, gRecording.pool);
    }
}

DrawList::Item& DrawList::Next() {
    // Growing may move the slots, so the returned reference holds only until the next call. Reused
    // slots keep old values in the fields not reset here.
    if (count_ == items_.size()) items_.emplace_back();
    Item& it = items_[count_++];
    it.clear = false;
    it.hasOverrides = false;
    return it;
}

void DrawList::AddClear(const Rgba& color) {
    Item& it = Next();
    it.clear = true;
    it.color = color;
    it.bandSafe = true;
    MakeKey(it);
}

void DrawList::AddDraw(const Mesh& mesh, const Mat4& model, const Material& material, const Shader& shader,
                       const MaterialPropertyBlock* block, const MaterialPropertyBlock* overrides,
                       const Mat4& viewProjection) {
    // Checked before a slot is taken, so a shader without a kernel leaves no half-filled item.
    if (!shader.kernel()) return;
    Item& it = Next();
    it.mesh = &mesh;
    it.model = model;
    it.material = &material;
    it.block = block;
    it.hasOverrides = overrides != nullptr;
    if (overrides) it.overrides = *overrides;
    it.kernel = shader.kernel();
    it.bandSafe = shader.bandSafe();
    it.viewProjection = viewProjection;
    MakeKey(it);
}

void DrawList::MakeKey(Item& it) {
    // Next has already counted this item, so a count of 1 means a new list has begun and the old
    // state words can go.
    if (count_ == 1) state_.clear();
    Key& k = it.key;
    k.clear = it.clear;
    // A clear's slot may hold a previous draw's leftovers. Fixed defaults keep them out of the
    // key, so equal clears compare equal.
    k.color = it.clear ? it.color : Rgba(0);
    k.kernel = it.clear ? nullptr : it.kernel;
    k.mesh = it.clear ? nullptr : it.mesh;
    k.meshVersion = it.clear ? 0 : it.mesh->version();
    k.model = it.clear ? Mat4(1) : it.model;
    k.viewProjection = it.clear ? Mat4(1) : it.viewProjection;
    k.stateFrom = state_.size();
    if (!it.clear) {
        it.material->AppendState(state_);
        if (it.block) it.block->AppendState(state_);
        state_.push_back(it.hasOverrides);
        if (it.hasOverrides) it.overrides.AppendState(state_);
    }
    k.stateTo = state_.size();
    k.box = {};
    k.boxKnown = false;
}

// Compares bits, not values: 0 and -0 differ, which only costs a redraw. State ranges are compared
// by length and content, so words 4 to 10 of one list can equal words 10 to 16 of the other.
bool DrawList::SameKey(const Key& a, const std::vector<uint64_t>& sa, const Key& b, const std::vector<uint64_t>& sb) {
    if (a.clear != b.clear || a.kernel != b.kernel || a.mesh != b.mesh || a.meshVersion != b.meshVersion) return false;
    if (std::memcmp(&a.color, &b.color, sizeof(Rgba)) != 0 || std::memcmp(&a.model, &b.model, sizeof(Mat4)) != 0 ||
        std::memcmp(&a.viewProjection, &b.viewProjection, sizeof(Mat4)) != 0)
        return false;
    const size_t n = a.stateTo - a.stateFrom;
    return n == b.stateTo - b.stateFrom &&
           (n == 0 || std::memcmp(sa.data() + a.stateFrom, sb.data() + b.stateFrom, n * sizeof(uint64_t)) == 0);
}

IntRect DrawList::BoxOf(const Item& item, const RenderTexture& target) const {
    const IntRect all = target.fullRect();
    if (item.clear || !PlacesByViewProjection(item.kernel)) return all;
    // Built only to ask for its view-projection; the kernel is not run. The cast is there because
    // the call holds a non-const target.
    DrawCall call{*item.mesh,
                  item.model,
                  *item.material,
                  item.block,
                  item.hasOverrides ? &item.overrides : nullptr,
                  const_cast<RenderTexture&>(target),
                  {},
                  &item.viewProjection};
    const Mat4 mvp = call.ViewProjection() * item.model;
    const float w = float(target.width()), h = float(target.height());
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vec3& v : item.mesh->vertices()) {
        const Vec4 c = mvp * Vec4(v, 1);
        // Behind the eye, or not a number: the rasterizer's clipping decides, not a box.
        if (!(c.w > 1e-6f)) return all;
        const float px = (c.x / c.w + 1) * 0.5f * w, py = (c.y / c.w + 1) * 0.5f * h;
        // Written as a negated test so that NaN fails it too. The limit also keeps the conversions
        // to int below in range.
        if (!(std::abs(px) < 1e7f && std::abs(py) < 1e7f)) return all;
        x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
    }
    // A mesh without vertices leaves the starting values crossed, and its empty box damages
    // nothing.
    if (x0 > x1) return {};
    // A texel is drawn when its centre is covered: a texel beyond the rounded box never is.
    return IntRect{int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, int(std::ceil(x1)) + 1, int(std::ceil(y1)) + 1}
        .Intersect(all);
}

bool DrawList::Compare(const RenderTexture& target, Damage& damage) {
    const bool comparable = keptValid_ && keptW_ == target.width() && keptH_ == target.height();
    auto box = [&](size_t i) -> const IntRect& {
        Key& k = items_[i].key;
        if (!k.boxKnown) k.box = BoxOf(items_[i], target), k.boxKnown = true;
        return k.box;
    };
    if (!comparable) {
        // The boxes are worked out even though everything is damaged, because a replay limited to
        // a region reads them.
        for (size_t i = 0; i < count_; ++i) box(i);
        damage.AddAll();
        return false;
    }
    // With A, B, C kept and A, C recorded, A and C pair up and only B's kept box is damaged.
    Damage::MatchInOrder(
        count_, kept_.size(), [&](size_t i, size_t j) { return SameKey(items_[i].key, state_, kept_[j], keptState_); },
        [&](size_t i, size_t j) {
            // Equal keys on a target of equal size give the same box, which saves projecting the
            // vertices again.
            items_[i].key.box = kept_[j].box;
            items_[i].key.boxKnown = true;
        },
        [&](size_t i) { damage.Add(box(i)); }, [&](size_t j) { damage.Add(kept_[j].box); });
    return true;
}

void DrawList::KeepForCompare(const RenderTexture& target) {
    kept_.resize(count_);
    for (size_t i = 0; i < count_; ++i) {
        Key& k = items_[i].key;
        if (!k.boxKnown) k.box = BoxOf(items_[i], target), k.boxKnown = true;
        kept_[i] = k;
    }
    // Copied whole, so the offsets in the kept keys stay valid.
    keptState_.assign(state_.begin(), state_.end());
    keptValid_ = true;
    keptW_ = target.width();
    keptH_ = target.height();
}

bool DrawList::allBandSafe() const {
    for (size_t i = 0; i < count_; ++i)
        if (!items_[i].bandSafe) return false;
    return true;
}

IntRect DrawList::RunItem(const Item& item, RenderTexture& target, const IntRect& scissor) const {
    if (item.clear) {
        const IntRect area = scissor.empty() ? target.fullRect() : scissor;
        FillRect(target, item.color, area);
        return area;
    }
    DrawCall call{
        *item.mesh, item.model, *item.material,      item.block, item.hasOverrides ? &item.overrides : nullptr,
        target,     scissor,    &item.viewProjection};
    return item.kernel(call);
}

IntRect DrawList::RunBands(size_t from, size_t to, RenderTexture& target, WorkerPool* pool, const IntRect& area) {
    // `area` empty: the whole target, with no scissor when drawn on one thread.
    const bool part = !area.empty();
    // An item whose box was never worked out has an empty one and would be skipped here.
    auto reaches = [&](size_t i) { return !part || Overlap(items_[i].key.box, area); };
    // Waking the workers costs more than a small rectangle takes to draw.
    const bool small = part && (long long)area.width() * area.height() < kSmallArea;
    if (!pool || pool->threadCount() <= 1 || small) {
        IntRect touched;
        for (size_t i = from; i < to; ++i)
            if (reaches(i)) touched = touched.Union(RunItem(items_[i], target, area));
        return touched;
    }
    const IntRect whole = part ? area : target.fullRect();
    // For 1080 rows and 8 threads this gives 34 rows a band and 32 bands, the last one 26 rows
    // high.
    const int rows = BandRows(whole.height(), pool->threadCount());
    const int bands = (whole.height() + rows - 1) / rows;
    // Each band writes only its own slot, so the workers need no lock; the slots are merged after
    // the run.
    bandTouched_.assign(size_t(bands), IntRect{});
    pool->Run(bands, [&](int b) {
        const IntRect band{whole.xMin, whole.yMin + b * rows, whole.xMax,
                           std::min(whole.yMax, whole.yMin + (b + 1) * rows)};
        IntRect touched;
        for (size_t i = from; i < to; ++i)
            if (reaches(i)) touched = touched.Union(RunItem(items_[i], target, band));
        bandTouched_[size_t(b)] = touched;
    });
    IntRect touched;
    for (const IntRect& r : bandTouched_) touched = touched.Union(r);
    return touched;
}

void DrawList::Replay(RenderTexture& target, WorkerPool* pool, const std::vector<IntRect>* region) {
    if (count_ == 0) return;
    // Emptied first: a kernel that draws through Graphics must not replay this list again.
    const size_t n = count_;
    count_ = 0;
    IntRect touched;
    // One empty rectangle makes the loop below run once, unrestricted.
    static const std::vector<IntRect> kWhole(1, IntRect{});
    if (target.Create()) {
        for (const IntRect& area : region ? *region : kWhole) {
            if (region && area.empty()) continue;  // an empty scissor would draw everywhere
            for (size_t i = 0; i < n;) {
                // If only the third of four items is not band-safe, items 0 and 1 run in bands, 2
                // runs alone, then 3 runs in bands, which keeps the recorded order.
                size_t j = i;
                while (j < n && items_[j].bandSafe) ++j;
                if (j > i) touched = touched.Union(RunBands(i, j, target, pool, area));
                if (j < n) touched = touched.Union(RunItem(items_[j++], target, area));
                i = j;
            }
        }
    }
    // Let go of textures now, not when the slot is next reused.
    for (size_t i = 0; i < n; ++i) items_[i].overrides.Clear();
    target.MarkDirty(touched);
}

// The kept keys are left alone, so the next Compare still has its reference.
void DrawList::Drop() {
    for (size_t i = 0; i < count_; ++i) items_[i].overrides.Clear();
    count_ = 0;
}

}  // namespace eng
