// Sprite: a rectangle of a texture placed in the world, with its own geometry.
//
//     auto s = eng::Sprite::Create(tex, {0, 0, 256, 128}, {0.5f, 0.5f}, 100);  // quad
//     auto t = eng::Sprite::Create(tex, rect, pivot, 100, eng::SpriteMeshType::Tight);
// rect is in texels (origin bottom-left), pivot in 0..1 of the rect, pixelsPerUnit
// converts texels to world units. vertices() are local positions in world units relative
// to the pivot, uv() texture coordinates into the whole texture, triangles() uint16
// indices. A tight sprite covers only the texels whose alpha passes a threshold, in
// small cells, so transparent margins cost no fill; it never drops a visible texel.
// Content asks for sprites by path (Assets): "art/cat.png" (whole texture, pivot centre,
// 100 texels a unit) or "art/cat.sprite.json" with {"texture", "rect": [x,y,w,h],
// "pivot": [x,y], "pixelsPerUnit", "meshType": "full"|"tight"}.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Texture.h"
#include "engine/math/Types.h"

namespace eng {

enum class SpriteMeshType { FullRect, Tight };

class Sprite {
public:
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, const Rect& rect, Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100,
                                          SpriteMeshType meshType = SpriteMeshType::FullRect);
    // Whole texture, centred pivot.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }  // 0..1 of the rect
    Vec2 pivotPixels() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
    float pixelsPerUnit() const { return ppu_; }
    std::string name;

    const std::vector<Vec2>& vertices() const { return vertices_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    const std::vector<uint16_t>& triangles() const { return triangles_; }
    // Local bounds of the rect (not of the tight geometry), z extent 0.
    const Bounds& bounds() const { return bounds_; }

    // Replaces the geometry (local positions in world units). False, unchanged, when the
    // lists disagree in length or an index is out of range.
    bool OverrideGeometry(const std::vector<Vec2>& vertices, const std::vector<Vec2>& uv,
                          const std::vector<uint16_t>& triangles);

private:
    void BuildQuad();
    void BuildTight(float alphaThreshold);
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vec2 pivot_{0.5f, 0.5f};
    float ppu_ = 100;
    std::vector<Vec2> vertices_, uv_;
    std::vector<uint16_t> triangles_;
    Bounds bounds_;
};

}  // namespace eng
