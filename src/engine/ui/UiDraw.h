// Drawing helpers of the UI layer (inside this folder only): textured, tinted convex
// polygons blended over an RGBA8 target with straight alpha.
#pragma once

#include <vector>

#include "engine/gfx/RenderTexture.h"
#include "engine/math/Types.h"

namespace eng::uidraw {

// A polygon drawn as a fan from its first vertex (convex, or star-shaped around it) in target
// pixels with texture coordinates; tex null draws plain colour. With `clip` only pixels
// whose centres lie inside it change (an empty clip draws nothing).
void Polygon(RenderTexture& target, const std::vector<Vec2>& pixels, const std::vector<Vec2>& uv, const Texture* tex,
             const Rgba& color, const Rect* clip = nullptr);
// The same over `count` points, changing only texels inside `limit` too (when not empty).
// While a UiDrawList records into `target`, Polygon is kept there instead (UiDrawList.h).
void PolygonIn(RenderTexture& target, const Vec2* pixels, const Vec2* uv, size_t count, const Texture* tex,
               const Rgba& color, const Rect* clip, const IntRect& limit);

// Maps element-space points through a matrix to pixels.
std::vector<Vec2> ToPixels(const Mat4& m, const std::vector<Vec2>& local);

}  // namespace eng::uidraw
