#include "engine/gfx/Sprite.h"

#include "engine/core/Log.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, const Rect& rect, Vec2 pivot,
                                       float pixelsPerUnit, SpriteMeshType meshType) {
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    if (s->texture_) {
        // A rect outside the texture would sample clamped borders: keep it inside.
        const float tw = float(s->texture_->width()), th = float(s->texture_->height());
        s->rect_.x = std::clamp(rect.x, 0.0f, tw);
        s->rect_.y = std::clamp(rect.y, 0.0f, th);
        s->rect_.width = std::clamp(rect.width, 0.0f, tw - s->rect_.x);
        s->rect_.height = std::clamp(rect.height, 0.0f, th - s->rect_.y);
    }
    s->pivot_ = pivot;
    s->ppu_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    const Vec2 pp = s->pivotPixels();
    const Vec3 mn((0 - pp.x) / s->ppu_, (0 - pp.y) / s->ppu_, 0);
    const Vec3 mx((s->rect_.width - pp.x) / s->ppu_, (s->rect_.height - pp.y) / s->ppu_, 0);
    s->bounds_ = Bounds::FromMinMax(mn, mx);
    if (meshType == SpriteMeshType::Tight && s->texture_ && s->texture_->format() == TextureFormat::RGBA8)
        s->BuildTight(0.02f);
    else
        s->BuildQuad();
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float pixelsPerUnit) {
    Rect r;
    // The size must be read here, before the next statement moves the pointer away.
    if (texture) r = {0, 0, float(texture->width()), float(texture->height())};
    return Create(std::move(texture), r, {0.5f, 0.5f}, pixelsPerUnit);
}

void Sprite::BuildQuad() {
    // At least 1, so an empty texture doesn't cause a division by zero in the uv below.
    const float tw = texture_ ? std::max(1, texture_->width()) : 1.0f;
    const float th = texture_ ? std::max(1, texture_->height()) : 1.0f;
    const Vec2 pp = pivotPixels();
    vertices_.clear();
    uv_.clear();
    for (Vec2 corner : {Vec2(0, 0), Vec2(0, 1), Vec2(1, 0), Vec2(1, 1)}) {
        const Vec2 px(corner.x * rect_.width, corner.y * rect_.height);
        vertices_.push_back((px - pp) / ppu_);
        uv_.push_back({(rect_.x + px.x) / tw, (rect_.y + px.y) / th});
    }
    // Corners run bottom-left, top-left, bottom-right, top-right; the two triangles share the
    // diagonal 1-2 and wind the same way.
    triangles_ = {0, 1, 2, 2, 1, 3};
}

// Cells of a coarse grid that hold any visible texel; each row's runs of such cells
// become one quad, so a picture with wide transparent margins costs little fill.
void Sprite::BuildTight(float alphaThreshold) {
    const int x0 = int(rect_.x), y0 = int(rect_.y), w = int(rect_.width), h = int(rect_.height);
    if (w <= 0 || h <= 0) return BuildQuad();
    const int cell = std::max(4, std::max(w, h) / 32);
    const int cw = (w + cell - 1) / cell, ch = (h + cell - 1) / cell;
    std::vector<uint8_t> used(size_t(cw) * size_t(ch), 0);
    const uint8_t limit = uint8_t(alphaThreshold * 255);
    const uint8_t* px = texture_->data();
    const int tw = texture_->width();
    // Bilinear reads spill half a texel past a visible texel: cover its neighbours too. The
    // neighbourhood is a product of a column range and a row range, so each row marks the
    // cell columns its visible texels reach, then the cell rows of its neighbour rows: every
    // texel is read once, sixteen at a time where SSE2 is there.
    std::vector<uint8_t> rowHit(size_t(cw), 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = px + (size_t(y0 + y) * size_t(tw) + size_t(x0)) * 4;
        bool any = false;
        auto visible = [&](int x) {
            any = true;
            rowHit[size_t(std::max(0, x - 1) / cell)] = 1;
            rowHit[size_t(x / cell)] = 1;
            rowHit[size_t(std::min(w - 1, x + 1) / cell)] = 1;
        };
        int x = 0;
#if defined(__SSE2__)
        const __m128i above = _mm_set1_epi8(char(limit + 1)), alphaBytes = _mm_set1_epi32(int(0xFF000000u));
        for (; x + 16 <= w; x += 16) {
            // The sixteen alphas in order: each texel's top byte shifted down, packed twice.
            __m128i q[4];
            for (int k = 0; k < 4; ++k)
                q[k] = _mm_srli_epi32(
                    _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + size_t(x + 4 * k) * 4)),
                                  alphaBytes),
                    24);
            const __m128i a = _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
            unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(a, above), a)));
            for (; m; m &= m - 1) visible(x + __builtin_ctz(m));
        }
#endif
        for (; x < w; ++x)
            if (row[size_t(x) * 4 + 3] > limit) visible(x);
        if (!any) continue;
        for (int ny = std::max(0, y - 1), last = -1; ny <= std::min(h - 1, y + 1); ++ny) {
            if (ny / cell == last) continue;
            last = ny / cell;
            uint8_t* cells = used.data() + size_t(last) * size_t(cw);
            for (int c = 0; c < cw; ++c) cells[c] |= rowHit[size_t(c)];
        }
        std::fill(rowHit.begin(), rowHit.end(), 0);
    }
    const float ftw = float(tw), fth = float(texture_->height());
    const Vec2 pp = pivotPixels();
    vertices_.clear();
    uv_.clear();
    triangles_.clear();
    for (int cy = 0; cy < ch; ++cy) {
        for (int cx = 0; cx < cw;) {
            if (!used[size_t(cy) * size_t(cw) + size_t(cx)]) {
                ++cx;
                continue;
            }
            int end = cx;
            while (end < cw && used[size_t(cy) * size_t(cw) + size_t(end)]) ++end;
            if (vertices_.size() + 4 > 65535) return BuildQuad();
            const float ax = float(cx * cell), bx = float(std::min(w, end * cell));
            const float ay = float(cy * cell), by = float(std::min(h, (cy + 1) * cell));
            const uint16_t b = uint16_t(vertices_.size());
            for (Vec2 p : {Vec2(ax, ay), Vec2(ax, by), Vec2(bx, ay), Vec2(bx, by)}) {
                vertices_.push_back((p - pp) / ppu_);
                uv_.push_back({(rect_.x + p.x) / ftw, (rect_.y + p.y) / fth});
            }
            for (int k : {0, 1, 2, 2, 1, 3}) triangles_.push_back(uint16_t(b + k));
            cx = end;
        }
    }
    if (vertices_.empty()) BuildQuad();  // fully transparent: keep a valid quad
}

bool Sprite::OverrideGeometry(const std::vector<Vec2>& vertices, const std::vector<Vec2>& uv,
                              const std::vector<uint16_t>& triangles) {
    if (vertices.size() != uv.size() || triangles.size() % 3 != 0) {
        Log::Error("sprite ", name, ": geometry lists disagree");
        return false;
    }
    for (uint16_t i : triangles)
        if (i >= vertices.size()) {
            Log::Error("sprite ", name, ": triangle index ", i, " outside ", vertices.size(), " vertices");
            return false;
        }
    // Reached only when every check has passed, so a refused call keeps the old geometry. bounds_
    // is left alone and still describes the rect.
    vertices_ = vertices;
    uv_ = uv;
    triangles_ = triangles;
    return true;
}

}  // namespace eng
