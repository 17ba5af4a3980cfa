/*
 * Draws a sprite or plain colour as one polygon, whole or partly filled. Shape builds the outline
 * twice, in unit coordinates and in element space; Draw turns the first into texture coordinates
 * and the second into target pixels, so both lists must keep the same order and length.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDraw.h"

namespace eng {

namespace {

// Point of the unit square's boundary (centred, 0..1) in direction `deg`.
Vec2 SquarePoint(float deg) {
    const float r = deg * kDeg2Rad;
    Vec2 d{std::cos(r), std::sin(r)};
    // Dividing by the larger component pushes the circle point out to the square: 0 degrees gives
    // (1, 0.5), 45 degrees the corner (1, 1).
    d /= std::max(std::abs(d.x), std::abs(d.y));
    return Vec2(0.5f) + d * 0.5f;
}

// Builds a fan: the centre, the start point, each corner passed and the end point. A clockwise
// quarter from the top has steps 0, 45 and 90, giving (0.5, 1), (1, 1) and (1, 0.5).
void RadialShape(float amount, int origin, bool clockwise, std::vector<Vec2>& unit) {
    static const float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    const float start = kStart[std::clamp(origin, 0, 3)];
    const float dir = clockwise ? -1.0f : 1.0f;
    const float sweep = amount * 360.0f;
    std::vector<float> steps{0};
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        // fmod keeps the sign of its first argument, so 720 is added to keep that positive for
        // every start and direction.
        float s = std::fmod(dir * (corner - start) + 720.0f, 360.0f);
        if (s > 0 && s < sweep) steps.push_back(s);
    }
    std::sort(steps.begin(), steps.end());
    steps.push_back(sweep);
    unit.push_back(Vec2(0.5f));
    for (float s : steps) unit.push_back(SquarePoint(start + dir * s));
}

}  // namespace

void Image::Shape(const Rect& rect, std::vector<Vec2>& points, std::vector<Vec2>& unit) const {
    Settle();
    points.clear();
    unit.clear();
    Rect r = rect;
    if (preserveAspect && sprite_ && sprite_->rect().width > 0 && sprite_->rect().height > 0 && r.width > 0 &&
        r.height > 0) {
        const float aspect = sprite_->rect().width / sprite_->rect().height;
        // The side with room to spare shrinks and is centred: a 200x100 sprite in a 100x100
        // rectangle becomes 50 high, moved up by 25.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    const float f = type == Type::Filled ? fillAmount_ : 1.0f;
    // Both lists stay empty, and Draw stops at its check for three points.
    if (f <= 0) return;
    if (f >= 1 || type == Type::Simple) {
        unit = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    } else if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        // Origin 1 fills from the far end: an amount of 0.25 covers 0.75 to 1.
        const float lo = fillOrigin == 1 ? 1 - f : 0, hi = fillOrigin == 1 ? 1 : f;
        if (fillMethod == FillMethod::Horizontal)
            unit = {{lo, 0}, {hi, 0}, {hi, 1}, {lo, 1}};
        else
            unit = {{0, lo}, {1, lo}, {1, hi}, {0, hi}};
    } else {
        RadialShape(f, fillOrigin, fillClockwise, unit);
    }
    for (Vec2 u : unit) points.push_back({r.x + u.x * r.width, r.y + u.y * r.height});
}

void Image::SetNativeSize() {
    Settle();
    RectTransform* rt = rectTransform();
    if (!rt || !sprite_) return;
    // A sprite with 100 pixels per unit keeps its pixel size; with 50, a width of 64 becomes 128.
    const float k = sprite_->pixelsPerUnit() > 0 ? 100.0f / sprite_->pixelsPerUnit() : 1.0f;
    rt->anchorMax = rt->anchorMin;
    rt->sizeDelta = Vec2(sprite_->rect().width, sprite_->rect().height) * k;
}

void Image::Draw(const UiDrawContext& ctx) {
    Settle();
    const Rgba c = DrawColor(ctx);
    if (c.a <= 0 || !ctx.target) return;
    std::vector<Vec2> points, unit;
    Shape(ctx.rect, points, unit);
    if (points.size() < 3) return;
    const Texture* tex = nullptr;
    std::vector<Vec2> uv = unit;
    if (sprite_ && sprite_->texture() && !sprite_->texture()->empty()) {
        tex = sprite_->texture().get();
        const Rect& sr = sprite_->rect();
        const float tw = float(tex->width()), th = float(tex->height());
        // Maps the unit square onto the sprite's part of the texture: a sprite at x 64, 32 wide,
        // in a 128 wide texture spans 0.5 to 0.75.
        for (Vec2& p : uv) p = {(sr.x + p.x * sr.width) / tw, (sr.y + p.y * sr.height) / th};
    }
    uidraw::Polygon(*ctx.target, uidraw::ToPixels(ctx.toPixels, points), uv, tex, c, ctx.clipped ? &ctx.clip : nullptr);
}

void Image::Reflect(FieldVisitor& f) {
    Graphic::Reflect(f);
    f.Field("sprite", sprite_);
    // "type" names the component in a template, so the image kind goes by another key.
    f.Field("imageType", type, {"Simple", "Filled"});
    f.Field("fillMethod", fillMethod, {"Horizontal", "Vertical", "Radial360"});
    f.Field("fillOrigin", fillOrigin);
    f.Field("fillClockwise", fillClockwise);
    f.Field("fillAmount", fillAmount_);
    // The visitor may have written a value outside 0..1, so it is clamped after the visit.
    fillAmount_ = Clamp01(fillAmount_);
    f.Field("preserveAspect", preserveAspect);
}

}  // namespace eng
