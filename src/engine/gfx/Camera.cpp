/*
 * Maps points between world space, the viewport and screen pixels for an orthographic camera, and
 * tracks which cameras are enabled. Both matrices are rebuilt from the fields, the transform and
 * the screen size on each call, so there is no cached state to refresh. OnEnable and OnDisable
 * maintain one shared list, which main() falls back on and allCameras() filters and sorts.
 */
#include "engine/gfx/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Graphics.h"

namespace eng {

namespace {
Ref<Camera> gMain;
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> list;
    return list;
}
}  // namespace

float Camera::aspect() const {
    // Zero or less means the screen decides; below, a height of 0 counts as 1 to avoid dividing by
    // zero.
    if (aspect_ > 0) return aspect_;
    return float(pixelWidth()) / float(std::max(1, pixelHeight()));
}

int Camera::pixelWidth() const { return Graphics::ScreenWidth(); }
int Camera::pixelHeight() const { return Graphics::ScreenHeight(); }

Mat4 Camera::projectionMatrix() const {
    const float h = orthographicSize, w = orthographicSize * aspect();
    return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
}

// The camera looks along its +z, view space along -z: flip z after inverting.
Mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = const_cast<Camera*>(this)->transform();
    // Scale stays 1, so scaling the object does not zoom the view. For an unrotated camera at z =
    // -10, a point at z = 0 inverts to z = 10, then flips to -10.
    const Mat4 rigid = TRS(t.position(), t.rotation(), Vec3(1));
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(rigid);
}

Mat4 Camera::cameraToWorldMatrix() const { return glm::inverse(worldToCameraMatrix()); }

Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const {
    const float nx = s.x / float(std::max(1, pixelWidth())) * 2 - 1;
    const float ny = s.y / float(std::max(1, pixelHeight())) * 2 - 1;
    // With size 5 on a 1920 x 1080 screen, pixel (1920, 540) gives nx = 1, ny = 0 and a view x of
    // about 8.89.
    const Vec3 view(nx * orthographicSize * aspect(), ny * orthographicSize, -s.z);
    return MultiplyPoint(cameraToWorldMatrix(), view);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& w) const {
    const Vec3 vp = WorldToViewportPoint(w);
    return {vp.x * float(pixelWidth()), vp.y * float(pixelHeight()), vp.z};
}

Vec3 Camera::WorldToViewportPoint(const Vec3& w) const {
    const Vec3 view = MultiplyPoint(worldToCameraMatrix(), w);
    const Vec4 clip = projectionMatrix() * Vec4(view, 1);
    // z is the distance in front rather than clip depth, so WorldToScreenPoint results can go back
    // through ScreenToWorldPoint.
    return {(clip.x / clip.w + 1) * 0.5f, (clip.y / clip.w + 1) * 0.5f, -view.z};
}

Rect Camera::WorldRect() const {
    const Vec3 a = ScreenToWorldPoint({0, 0, 0});
    const Vec3 b = ScreenToWorldPoint({float(pixelWidth()), float(pixelHeight()), 0});
    const Vec3 mn = glm::min(a, b), mx = glm::max(a, b);
    return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

Camera* Camera::main() {
    if (Camera* c = gMain.get())
        if (c->isActiveAndEnabled()) return c;
    for (Camera* c : Enabled())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

void Camera::SetMain(Camera* c) { gMain = c; }

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Enabled())
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Stable, so cameras of equal depth keep the order in which they were enabled.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::OnEnable() { Enabled().push_back(this); }

void Camera::OnDisable() {
    auto& l = Enabled();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void Camera::Reflect(FieldVisitor& f) {
    f.Field("orthographicSize", orthographicSize);
    f.Field("nearClipPlane", nearClipPlane);
    f.Field("farClipPlane", farClipPlane);
    f.Field("backgroundColor", backgroundColor);
    f.Field("clearColor", clearColor);
    f.Field("depth", depth);
}

}  // namespace eng
