// Camera: an orthographic view of the world onto the screen.
//
// orthographicSize is half the view height in world units; the width follows the aspect,
// which comes from the screen size (Graphics::ScreenWidth / ScreenHeight) unless set.
// The camera looks along its +z axis (place it at z = -10 to see sprites at z = 0).
//     Vec3 w = cam->ScreenToWorldPoint({px, py, 0});   // pixels, origin bottom-left
//     Mat4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
// Screen positions are in pixels with y up from the bottom edge; their z is the distance
// in front of the camera in world units (0 gives the camera's own plane).
// Camera::main() is the camera made main, else the first active and enabled one.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Types.h"

namespace eng {

class Camera : public Component {
public:
    float orthographicSize = 5;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Rgba backgroundColor{0.19f, 0.30f, 0.47f, 1};
    bool clearColor = true;  // false: draws over what the previous camera left
    float depth = 0;         // cameras draw in increasing depth

    // Width / height; from the screen unless ResetAspect was replaced by SetAspect.
    float aspect() const;
    void SetAspect(float a) { aspect_ = a; }
    void ResetAspect() { aspect_ = 0; }

    int pixelWidth() const;
    int pixelHeight() const;

    Mat4 projectionMatrix() const;
    Mat4 worldToCameraMatrix() const;
    Mat4 cameraToWorldMatrix() const;
    Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // Viewport coordinates: 0..1 over the screen.
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    // World rectangle seen by the camera (at any depth; orthographic).
    Rect WorldRect() const;

    static Camera* main();
    static void SetMain(Camera* c);
    static std::vector<Camera*> allCameras();  // active and enabled, by depth

    void Reflect(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float aspect_ = 0;
};

}  // namespace eng
