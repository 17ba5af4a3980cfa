/*
 * Checks the camera's conversions between screen and world points against each other and against
 * its matrices, then checks that the width of the view follows the screen's shape. The expected
 * numbers rest on the fixture's 100 x 200 screen.
 */
#include <glm/gtc/matrix_transform.hpp>

#include "GfxFixture.h"

namespace {

using eng::Vec3;

TEST_F(GfxTest, ScreenToWorldAndBackIsIdentity) {
    struct Case {
        Vec3 camPos;
        float size;
        float angle;
    };
    const Case cases[] = {{{0, 0, -10}, 5, 0}, {{3, -2, -10}, 2.5f, 0}, {{-1, 4, -3}, 12, 30}};
    for (const Case& c : cases) {
        eng::Camera* cam = MakeCamera();
        cam->transform().SetPosition(c.camPos);
        cam->transform().SetEulerAngles({0, 0, c.angle});
        cam->orthographicSize = c.size;
        // The z of a screen point is its depth in front of the camera, so only the last point lies
        // off the camera's own plane.
        for (Vec3 s : {Vec3(0, 0, 0), Vec3(100, 200, 0), Vec3(37.5f, 120.25f, 0), Vec3(80, 10, 4)}) {
            const Vec3 w = cam->ScreenToWorldPoint(s);
            const Vec3 back = cam->WorldToScreenPoint(w);
            EXPECT_NEAR(back.x, s.x, 1e-3f);
            EXPECT_NEAR(back.y, s.y, 1e-3f);
            EXPECT_NEAR(back.z, s.z, 1e-3f);
            // The view-projection matrix agrees: the world point lands at the same clip spot.
            const eng::Vec4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * eng::Vec4(w, 1);
            // Maps clip space, -1 to 1, onto 100 x 200 pixels: a clip x of 0 gives 50, and 1 gives
            // 100.
            EXPECT_NEAR((clip.x / clip.w + 1) * 50, s.x, 1e-3f);
            EXPECT_NEAR((clip.y / clip.w + 1) * 100, s.y, 1e-3f);
        }
        eng::Destroy(cam->gameObject());
        eng::Engine::Get().Step(0);
    }
}

TEST_F(GfxTest, CameraViewFollowsScreenAspect) {
    eng::Camera* cam = MakeCamera();
    // 100 x 200 screen, size 5: the view is 5 wide and 10 high around the camera.
    EXPECT_NEAR(cam->aspect(), 0.5f, 1e-6f);
    const Vec3 corner = cam->ScreenToWorldPoint({0, 0, 0});
    EXPECT_NEAR(corner.x, -2.5f, 1e-5f);
    EXPECT_NEAR(corner.y, -5.0f, 1e-5f);
    EXPECT_NEAR(corner.z, -10.0f, 1e-5f);  // depth 0 is the camera's own plane
    eng::Graphics::SetScreenSize(200, 100);
    // The aspect is now 2, so half the width is 5 * 2 = 10 units, reached at the right edge.
    EXPECT_NEAR(cam->ScreenToWorldPoint({200, 100, 10}).x, 10.0f, 1e-5f);
    EXPECT_EQ(eng::Camera::main(), cam);
}

}  // namespace
