// Shared set-up for drawing tests: a fresh engine, a scene, and small texture builders.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Texture.h"

// Gives each test an empty engine with graphics set up, an active scene and an identity
// view-projection. The reset comes first so that the set-up after it is not wiped. A derived
// fixture that overrides TearDown must call this one, since the final reset happens there.
class GfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Engine::Get().Reset();
        eng::gfx::Init();
        eng::SceneManager::SetActiveScene(eng::SceneManager::CreateScene("gfx-test"));
        // With the camera from MakeCamera one world unit is 20 pixels (200 / 10), and the origin
        // lands on pixel (50, 100).
        eng::Graphics::SetScreenSize(100, 200);
        eng::Graphics::SetViewProjection(eng::Mat4(1));
    }
    void TearDown() override { eng::Engine::Get().Reset(); }

    // A camera at z = -10 seeing 10 world units vertically (5 horizontally at 100 x 200).
    eng::Camera* MakeCamera(eng::Rgba background = {0, 0, 0, 1}) {
        auto* go = eng::GameObject::Create("Camera");
        go->transform().SetPosition({0, 0, -10});
        auto* cam = go->AddComponent<eng::Camera>();
        // This is half the height of the view, so 5 gives 10 units.
        cam->orthographicSize = 5;
        cam->backgroundColor = background;
        return cam;
    }

    static std::shared_ptr<eng::Texture2D> Solid(int w, int h, eng::Rgba c) {
        auto t = std::make_shared<eng::Texture2D>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) t->SetPixel(x, y, c);
        return t;
    }
};
