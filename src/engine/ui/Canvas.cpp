/*
 * Walks a canvas tree from the root down, working out placement, group state and clip for each
 * active object, and draws its graphics through a visitor. Render sets the scale for its target
 * and supplies that visitor; RenderAll does so for each root canvas in sorted order. Enabled
 * canvases sit in one shared list that OnEnable and OnDisable maintain, so these two must stay
 * paired.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UiWalk.h"

namespace eng {

namespace {

std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> list;
    return list;
}
long nextEnableOrder = 0;

// groups and clip are passed by value, so what one branch changes does not reach its siblings. An
// inactive object ends the walk for its whole subtree.
void Walk(Transform& t, const UiPlacement& parent, GroupState groups, UiClip clip, const UiVisitor& visit, bool root) {
    GameObject* go = t.gameObject();
    if (!go->activeInHierarchy()) return;
    UiPlacement place = root ? ResolvePlacement(t) : PlaceChild(parent, t);
    for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        // Drops everything gathered so far, including earlier groups on this same object.
        // Otherwise values combine: an alpha of 0.5 below another 0.5 gives 0.25.
        if (g->ignoreParentGroups) groups = GroupState{};
        groups.alpha *= g->alpha();
        groups.interactable = groups.interactable && g->interactable;
        groups.blocksRaycasts = groups.blocksRaycasts && g->blocksRaycasts;
    }
    UiClip inner = clip;
    if (const RectMask* m = go->GetComponent<RectMask>(); m && m->enabled()) {
        const Rect box = CanvasBox(place);
        if (!inner.active) {
            inner.rect = box;
        } else {
            // Nested masks keep only their common area: x ranges 0 to 100 and 50 to 150 leave 50
            // to 100. Ranges that do not meet would give a negative size, so it is held at 0 and
            // the clip stays active.
            const float x0 = std::max(box.xMin(), inner.rect.xMin()), y0 = std::max(box.yMin(), inner.rect.yMin());
            const float x1 = std::min(box.xMax(), inner.rect.xMax()), y1 = std::min(box.yMax(), inner.rect.yMax());
            inner.rect = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
        inner.active = true;
    }
    // The mask cuts what lies below it; the masking object itself draws by its parent's clip.
    visit(go, place, groups, clip);
    for (Transform* c : t.children()) Walk(*c, place, groups, inner, visit, false);
}

}  // namespace

bool UiClip::Overlaps(const Rect& b) const {
    if (!active) return true;
    // The comparisons are strict, so boxes that only share an edge do not overlap.
    return b.xMax() > rect.xMin() && b.xMin() < rect.xMax() && b.yMax() > rect.yMin() && b.yMin() < rect.yMax();
}

// Gives the upright box around the four transformed corners. For a rotated element it is larger
// than the element: a 100 x 100 square turned by 45 degrees gives about 141 x 141.
Rect CanvasBox(const UiPlacement& place) {
    const Rect& r = place.rect;
    const Vec3 corners[4] = {
        {r.xMin(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.yMin(), 0}};
    Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Vec3& c : corners) {
        const Vec2 p = Vec2(MultiplyPoint(place.toCanvas, c));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void WalkCanvas(Canvas& canvas, const UiVisitor& visit) {
    Walk(canvas.transform(), UiPlacement{}, GroupState{}, UiClip{}, visit, true);
}

float CanvasScaler::ScaleWithScreenSize(Vec2 screen, Vec2 reference, float match) {
    // Sizes that are not positive would divide by zero or give no usable power, so the scale falls
    // back to 1.
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float m = Clamp01(match);
    // A weighted geometric mean of both ratios. For a 1080 x 2400 screen and a 1080 x 1920
    // reference, match 0 gives 1, match 1 gives 1.25 and match 0.5 gives about 1.118.
    return std::pow(screen.x / reference.x, 1 - m) * std::pow(screen.y / reference.y, m);
}

float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
    // The result is used as a divisor in SizeFor, so a factor of 0 or less becomes 1.
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    return ScaleWithScreenSize(screen, referenceResolution, matchWidthOrHeight);
}

void CanvasScaler::Reflect(FieldVisitor& f) {
    f.Field("uiScaleMode", uiScaleMode, {"ConstantPixelSize", "ScaleWithScreenSize"});
    f.Field("referenceResolution", referenceResolution);
    f.Field("matchWidthOrHeight", matchWidthOrHeight);
    f.Field("scaleFactor", scaleFactor);
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) {
        Log::Error("CanvasScaler: referenceResolution must be positive, got ", referenceResolution.x, " x ",
                   referenceResolution.y);
        referenceResolution = {1080, 1920};
    }
}

Vec2 Canvas::ScreenSize() { return {float(Graphics::ScreenWidth()), float(Graphics::ScreenHeight())}; }

float Canvas::ScaleFactorFor(Vec2 screen) const {
    const CanvasScaler* s = gameObject()->GetComponent<CanvasScaler>();
    return s && s->enabled() ? s->ScaleFactorFor(screen) : 1.0f;
}

Vec2 Canvas::SizeFor(Vec2 screen) const { return screen / ScaleFactorFor(screen); }
float Canvas::scaleFactor() const { return ScaleFactorFor(ScreenSize()); }
Vec2 Canvas::size() const { return SizeFor(ScreenSize()); }

bool Canvas::isRootCanvas() const {
    // Any Canvas above counts, enabled or not, so a canvas below a disabled one does not become a
    // root.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Render(RenderTexture& target) {
    const float scale = ScaleFactorFor({float(target.width()), float(target.height())});
    // Canvas units → pixels of this target, whatever the current screen says.
    const Mat4 toPixels = glm::scale(Mat4(1), Vec3(scale, scale, 1));
    const Vec2 oldScreen = ScreenSize();
    const bool swap = oldScreen != Vec2(target.width(), target.height());
    // Code that asks for the screen size during the walk then sees this target's size, in
    // agreement with scale. The old size is put back after the walk.
    if (swap) Graphics::SetScreenSize(target.width(), target.height());
    int drawn = 0;
    WalkCanvas(*this, [&](GameObject* go, const UiPlacement& place, const GroupState& groups, const UiClip& clip) {
        // Skips this object only. Its children are still visited, since a group with
        // ignoreParentGroups below can be visible again.
        if (groups.alpha <= 0) return;
        // Children are tested on their own boxes, because they may reach outside their parent's.
        if (clip.active && !clip.Overlaps(CanvasBox(place))) return;
        for (Graphic* g : go->GetComponents<Graphic>()) {
            if (!g->enabled()) continue;
            UiDrawContext ctx;
            ctx.target = &target;
            // The right-hand matrix applies first: local to canvas units, then to pixels.
            ctx.toPixels = toPixels * place.toCanvas;
            ctx.rect = place.rect;
            ctx.alpha = groups.alpha;
            ctx.pixelsPerUnit = scale;
            if (clip.active) {
                ctx.clipped = true;
                // The clip is held in canvas units and the context takes pixels: at scale 1.25, x
                // = 100 becomes 125.
                ctx.clip = {clip.rect.x * scale, clip.rect.y * scale, clip.rect.width * scale,
                            clip.rect.height * scale};
            }
            g->Draw(ctx);
            ++drawn;
        }
    });
    lastDrawCount_ = drawn;
    if (swap) Graphics::SetScreenSize(int(oldScreen.x), int(oldScreen.y));
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Enabled())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // Breaks ties between equal sortingOrder values, so the canvas enabled last is drawn on
        // top.
        return a->enableOrder_ < b->enableOrder_;
    });
    return out;
}

void Canvas::RenderAll(RenderTexture& target) {
    for (Canvas* c : RootCanvases()) c->Render(target);
}

void Canvas::OnEnable() {
    // Each enabling takes a new number, so switching a canvas off and on moves it above others
    // with the same sortingOrder.
    enableOrder_ = ++nextEnableOrder;
    Enabled().push_back(this);
}

void Canvas::OnDisable() { std::erase(Enabled(), this); }

void Canvas::Reflect(FieldVisitor& f) { f.Field("sortingOrder", sortingOrder); }

}  // namespace eng
