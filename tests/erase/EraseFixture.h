// A small erasing scene built in code: camera, registry, eraser with a round mask sprite,
// the controller, and picture layers with sprite masks.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Shader.h"
#include "erase/ErasingController.h"
#include "erase/PointCollection.h"
#include "erase/RenderTextureCache.h"
#include "shared/GameContext.h"
#include "support/Textures.h"

namespace erasetest {

using namespace eng;
using namespace scr;

using support::DiscTexture;

inline std::shared_ptr<Texture2D> SolidTexture(int w, int h, Rgba c) {
    auto tex = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) tex->SetPixel(x, y, c);
    return tex;
}

// Tests call the controller's pointer handlers directly and advance time only through Frame, so
// input and frames come in exactly the order a test writes them. A mask made by Layer takes no
// part until the test hands it to ctrl->StartStage.
class EraseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        gfx::Init();
        Graphics::SetScreenSize(screenWidth, screenHeight);
        // The mode is static and outlives a test. Comparison tests switch it, so each set-up puts
        // it back.
        RendererMask::updateMode = RendererMask::UpdateMode::Fast;
        // The lambda holds this fixture's address, which is why TearDown clears the observer
        // before the fixture goes away.
        GameContext::Active().Get<JudgementSounds>().observer = [this](bool ok) {
            sounds.push_back(ok ? "complete" : "failed");
        };

        auto* camGo = GameObject::Create("Camera");
        camGo->transform().SetLocalPosition({0, 0, -10});
        cam = camGo->AddComponent<Camera>();
        cam->orthographicSize = orthographicSize;
        detect = GameObject::Create("Detect")->AddComponent<PointDetectManager>();

        auto* brushGo = GameObject::Create("Eraser");
        auto* maskRenderer = brushGo->AddComponent<SpriteRenderer>();
        maskRenderer->sprite = Sprite::Create(DiscTexture(40), 100);  // 0.4 world units
        auto* display = GameObject::Create("Display");
        display->transform().SetParent(&brushGo->transform(), false);
        display->AddComponent<SpriteRenderer>();
        brush = brushGo->AddComponent<EraseBrushController>();
        brush->spriteRenderer = maskRenderer;
        // Half the width of the 0.4-unit disc, so point detection reaches as far as the visible
        // stamp.
        brush->detectPointRadius = 0.2f;

        ctrl = GameObject::Create("Erasing")->AddComponent<ErasingController>();
        ctrl->camera = cam;
        ctrl->brushController = brush;
        ctrl->brushMaterial = std::make_shared<Material>(Shader::Find("brush"));
        ctrl->uvSpaceMaskMaterial = std::make_shared<Material>(Shader::Find("uv-space-mask"));
        ctrl->StageCompletedEvent = [this] { events.push_back("completed"); };
        ctrl->PointerDownEvent = [this] { events.push_back("down"); };
        ctrl->PointerUpEvent = [this] { events.push_back("up"); };
        ctrl->Initialize();
        Engine::Get().Step(1.0f / 60);  // first frame: the camera matrix
        ctrl->StartLevel();
    }
    void TearDown() override {
        GameContext::Active().Get<JudgementSounds>().observer = nullptr;
        Engine::Get().Reset();
    }

    // A picture layer of w x h world units at `pos` with a sprite mask.
    RendererMask* Layer(Vec3 pos, float w = 4, float h = 4, int maskSize = 128, float rotation = 0) {
        auto* go = GameObject::Create("Layer");
        go->transform().SetLocalPosition(pos);
        go->transform().SetLocalEulerAngles({0, 0, rotation});
        auto* sr = go->AddComponent<SpriteRenderer>();
        // At 25 texels a unit a 4 x 4 layer gets a 100 x 100 picture. The cast drops fractions: a
        // width of 0.5 gives 12 texels, so the layer is 0.48 units wide.
        sr->sprite = Sprite::Create(SolidTexture(int(w * 25), int(h * 25), Rgba(1, 0, 0, 1)), 25);
        auto* m = go->AddComponent<SpriteRendererMask>();
        // The mask is square whatever the layer's shape, so a 4 x 5 layer with a 512 mask has 128
        // mask texels a unit across but 102.4 upwards.
        m->width = m->height = maskSize;
        return m;
    }
    PointCollection* Points(std::vector<Vec2> pts, bool valid) {
        auto* go = GameObject::Create(valid ? "Valid" : "Invalid");
        // The object stays inactive while its points and flag are filled in, so it becomes active
        // with both already final.
        go->SetActive(false);
        auto* c = go->AddComponent<PointCollection>();
        *c->points = std::move(pts);
        c->valid = valid;
        go->SetActive(true);
        return c;
    }
    Vec2 Screen(Vec2 world) const { return ctrl->ScreenPositionFor(world); }
    void Press(Vec2 w) { ctrl->OnPointerDown(Screen(w)); }
    void Drag(Vec2 w) { ctrl->OnPointerDrag(Screen(w)); }
    void Release(Vec2 w) { ctrl->OnPointerUp(Screen(w)); }
    void Frame(float dt = 1.0f / 10) { Engine::Get().Step(dt); }  // dt >= 1/15: no lag

    // Scans every byte; 0 means nothing was erased. The mask must have its texture, so call this
    // only after a stage has started with it.
    static int MaskMax(const RendererMask* m) {
        const auto& t = *m->MaskTextureState()->texture;
        int mx = 0;
        for (size_t i = 0; i < t.byteSize(); ++i) mx = std::max<int>(mx, t.data()[i]);
        return mx;
    }
    // Assumes one byte a texel. On a 128 x 128 mask (0.875, 0.5) is column 112 of row 64, byte
    // 8304. Keep u and v below 1: u = 1 would read the next row's first texel.
    static int MaskAt(const RendererMask* m, float u, float v) {
        const auto& t = *m->MaskTextureState()->texture;
        return t.data()[size_t(int(v * t.height())) * size_t(t.width()) + size_t(int(u * t.width()))];
    }

    // The view, for fixtures that set it before SetUp runs.
    int screenWidth = 540, screenHeight = 960;
    // Half the view's height in world units: 960 pixels over 10 units make 96 pixels a unit, and
    // the view spans about 5.6 units across.
    float orthographicSize = 5;
    Camera* cam = nullptr;
    PointDetectManager* detect = nullptr;
    EraseBrushController* brush = nullptr;
    ErasingController* ctrl = nullptr;
    std::vector<std::string> events, sounds;
};

}  // namespace erasetest
