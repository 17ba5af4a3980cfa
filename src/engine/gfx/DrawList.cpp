#include "engine/gfx/DrawList.h"

#include <algorithm>
#include <cstring>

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

// Bands a few times the thread count, so a band full of sprites does not hold up the rest.
int BandRows(int height, int threads) { return std::max(16, (height + threads * 4 - 1) / (threads * 4)); }

void FillRows(RenderTexture& t, const Rgba& color, int y0, int y1) {
    const size_t w = size_t(t.width());
    if (t.format() == TextureFormat::R8) {
        std::memset(t.data() + size_t(y0) * w, ToByte(color.r), size_t(y1 - y0) * w);
        return;
    }
    const Rgba8 c = ToRgba8(color);
    uint8_t* row = t.data() + size_t(y0) * w * 4;
    for (size_t x = 0; x < w; ++x) std::memcpy(row + x * 4, &c, 4);
    for (int y = y0 + 1; y < y1; ++y) std::memcpy(t.data() + size_t(y) * w * 4, row, w * 4);
}
}  // namespace

DrawList::Recording::Recording(DrawList& list, RenderTexture& target, WorkerPool* pool) {
    FlushRecording();
    gRecording = {&list, &target, pool};
}

DrawList::Recording::~Recording() { gRecording = {}; }

DrawList* DrawList::RecordingInto(const RenderTexture* target) {
    return target && gRecording.target == target ? gRecording.list : nullptr;
}

void DrawList::FlushRecording() {
    if (gRecording.list && !gRecording.list->empty()) gRecording.list->Replay(*gRecording.target, gRecording.pool);
}

DrawList::Item& DrawList::Next() {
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
}

void DrawList::AddDraw(const Mesh& mesh, const Mat4& model, const Material& material, const Shader& shader,
                       const MaterialPropertyBlock* block, const MaterialPropertyBlock* overrides,
                       const Mat4& viewProjection) {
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
}

IntRect DrawList::RunItem(const Item& item, RenderTexture& target, const IntRect& scissor) const {
    if (item.clear) {
        const IntRect rows = scissor.empty() ? target.fullRect() : scissor;
        FillRows(target, item.color, rows.yMin, rows.yMax);
        return rows;
    }
    DrawCall call{*item.mesh, item.model, *item.material, item.block, item.hasOverrides ? &item.overrides : nullptr,
                  target, scissor, &item.viewProjection};
    return item.kernel(call);
}

IntRect DrawList::RunBands(size_t from, size_t to, RenderTexture& target, WorkerPool* pool) {
    if (!pool || pool->threadCount() <= 1) {
        IntRect touched;
        for (size_t i = from; i < to; ++i) touched = touched.Union(RunItem(items_[i], target, {}));
        return touched;
    }
    const int rows = BandRows(target.height(), pool->threadCount());
    const int bands = (target.height() + rows - 1) / rows;
    bandTouched_.assign(size_t(bands), IntRect{});
    pool->Run(bands, [&](int b) {
        const IntRect band{0, b * rows, target.width(), std::min(target.height(), (b + 1) * rows)};
        IntRect touched;
        for (size_t i = from; i < to; ++i) touched = touched.Union(RunItem(items_[i], target, band));
        bandTouched_[size_t(b)] = touched;
    });
    IntRect touched;
    for (const IntRect& r : bandTouched_) touched = touched.Union(r);
    return touched;
}

void DrawList::Replay(RenderTexture& target, WorkerPool* pool) {
    if (count_ == 0) return;
    // Emptied first: a kernel that draws through Graphics must not replay this list again.
    const size_t n = count_;
    count_ = 0;
    IntRect touched;
    if (target.Create()) {
        for (size_t i = 0; i < n;) {
            size_t j = i;
            while (j < n && items_[j].bandSafe) ++j;
            if (j > i) touched = touched.Union(RunBands(i, j, target, pool));
            if (j < n) touched = touched.Union(RunItem(items_[j++], target, {}));
            i = j;
        }
    }
    // Let go of textures now, not when the slot is next reused.
    for (size_t i = 0; i < n; ++i) items_[i].overrides.Clear();
    target.MarkDirty(touched);
}

}  // namespace eng
