// The canvases redraw only where they changed, with the bytes of a full redraw: the UI demo
// played frame by frame while its elements are moved, tinted, faded, retexted and hidden.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "demo/UiDemo.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/FrameRenderer.h"
#include "engine/gfx/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiTestUtil.h"

using namespace eng;

namespace {

class UiRedraw : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Graphics::SetScreenSize(270, 480);
        ui::Init();
        scr::RegisterUiDemoScene();
        SceneManager::LoadScene("ui-demo");
        for (Canvas* c : Canvas::RootCanvases()) {
            for (Graphic* g : c->gameObject()->GetComponentsInChildren<Graphic>(true)) graphics.push_back(g);
            for (RectTransform* r : c->gameObject()->GetComponentsInChildren<RectTransform>(true)) rects.push_back(r);
        }
    }
    void TearDown() override {
        FrameRenderer::Get().RemoveHook();
        Engine::Get().Reset();
        ui::Shutdown();
    }

    // One engine frame, then the same state redrawn in full; false when they differ.
    bool StepAndCheck(const std::string& what, long long* redrawn = nullptr, bool* restored = nullptr) {
        auto& fr = FrameRenderer::Get();
        Engine::Get().Step(1.0f / 60.0f);  // renders, redrawing what changed
        RenderTexture& t = fr.target();
        if (redrawn) *redrawn = fr.lastRedrawArea();
        if (restored) *restored = fr.restoredBelow();
        const std::vector<uint8_t> partial(t.data(), t.data() + t.byteSize());
        fr.RedrawAll();
        fr.Render();
        if (std::memcmp(partial.data(), t.data(), t.byteSize()) == 0) return true;
        size_t i = 0;
        while (partial[i] == t.data()[i]) ++i;
        ADD_FAILURE() << "after " << what << ": texel (" << (i / 4) % size_t(t.width()) << ", "
                      << (i / 4) / size_t(t.width()) << ") differs from a full redraw";
        return false;
    }
    std::vector<Graphic*> graphics;
    std::vector<RectTransform*> rects;
};

TEST_F(UiRedraw, EveryFrameOfTheDemoUnderRandomChangesEqualsAFullRedraw) {
    ASSERT_FALSE(graphics.empty());
    FrameRenderer::Get().InstallHook();
    std::mt19937 rng(11);
    auto pick = [&](size_t n) { return size_t(rng() % n); };
    auto unit = [&] { return std::uniform_real_distribution<float>(-1, 1)(rng); };
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"a move",
         [&] {
             RectTransform* r = rects[pick(rects.size())];
             r->anchoredPosition += Vec2(unit(), unit()) * 30.0f;
         }},
        {"a resize",
         [&] {
             RectTransform* r = rects[pick(rects.size())];
             r->sizeDelta += Vec2(unit(), unit()) * 20.0f;
         }},
        {"a colour",
         [&] {
             Graphic* g = graphics[pick(graphics.size())];
             g->SetColor({1, 0.5f + unit() * 0.5f, 1, 0.5f + unit() * 0.5f});
         }},
        {"a tint",
         [&] {
             graphics[pick(graphics.size())]->SetTint({0.7f, 0.7f, 0.7f, 1});
         }},
        {"a fade",
         [&] {
             GameObject* go = graphics[pick(graphics.size())]->gameObject();
             auto* g = go->GetComponent<CanvasGroup>();
             if (!g) g = go->AddComponent<CanvasGroup>();
             g->SetAlpha(0.5f + unit() * 0.5f);
         }},
        {"hiding or showing",
         [&] {
             GameObject* go = graphics[pick(graphics.size())]->gameObject();
             go->SetActive(!go->activeSelf());
         }},
        {"a new text",
         [&] {
             for (Graphic* g : graphics)
                 if (auto* t = dynamic_cast<Text*>(g); t && pick(3) == 0)
                     t->SetText("line " + std::to_string(rng() % 1000));
         }},
        {"a fill",
         [&] {
             for (Graphic* g : graphics)
                 if (auto* i = dynamic_cast<Image*>(g); i && pick(2) == 0) i->SetFillAmount(0.5f + unit() * 0.5f);
         }},
        {"a canvas order",
         [&] {
             auto canvases = Canvas::RootCanvases();
             canvases[pick(canvases.size())]->sortingOrder = int(pick(5));
         }},
    };
    ASSERT_TRUE(StepAndCheck("the first frame"));
    int partial = 0;
    for (int frame = 0; frame < 150; ++frame) {
        const auto& [name, change] = changes[pick(changes.size())];
        change();
        long long redrawn = 0;
        if (!StepAndCheck(name, &redrawn)) break;
        if (redrawn < 270 * 480 / 2) ++partial;
    }
    EXPECT_GT(partial, 30);
}

TEST_F(UiRedraw, NothingBelowAnOpaqueFullScreenImageIsRedrawnUntilItFades) {
    FrameRenderer::Get().InstallHook();
    GameObject* top = uitest::MakeCanvas({270, 480});
    top->GetComponent<Canvas>()->sortingOrder = 100;
    auto* cover = uitest::MakeRect(top, {0, 0}, {1, 1}, {0, 0}, {8, 8})->gameObject()->AddComponent<Image>();
    cover->SetColor({0.2f, 0.4f, 0.6f, 1});
    ASSERT_TRUE(StepAndCheck("the cover"));
    // The demo keeps animating and its elements move below the cover: none of it can show.
    for (int frame = 0; frame < 20; ++frame) {
        rects[size_t(frame) % rects.size()]->anchoredPosition += Vec2(7, -5);
        graphics[size_t(frame * 7) % graphics.size()]->SetColor({1, 0.3f, 0.3f, 1});
        long long redrawn = -1;
        ASSERT_TRUE(StepAndCheck("a change below the cover", &redrawn));
        EXPECT_EQ(redrawn, 0) << "frame " << frame;
    }
    // Faded, it shows everything that changed below it meanwhile, and what changes after.
    for (const float alpha : {0.6f, 0.0f}) {
        cover->SetColor({0.2f, 0.4f, 0.6f, alpha});
        ASSERT_TRUE(StepAndCheck("the cover fading"));
        rects[1]->anchoredPosition += Vec2(-6, 4);
        ASSERT_TRUE(StepAndCheck("a change below the faded cover"));
    }
    cover->SetColor({0.2f, 0.4f, 0.6f, 1});
    ASSERT_TRUE(StepAndCheck("the cover back"));
    // A cover one texel short of the screen hides nothing.
    cover->gameObject()->GetComponent<RectTransform>()->sizeDelta = {-2, 0};
    ASSERT_TRUE(StepAndCheck("a narrower cover"));
    rects[0]->anchoredPosition += Vec2(3, 3);
    long long redrawn = 0;
    ASSERT_TRUE(StepAndCheck("a change beside the narrower cover", &redrawn));
    EXPECT_GT(redrawn, 0);
}

// A translucent full-screen image fading over a still picture puts back a copy of what lay
// below it instead of drawing the scene and the images again, until something below
// changes; what changed below it while it was opaque (and hid it) shows once it fades.
TEST_F(UiRedraw, AFadingFullScreenImageRestoresWhatLayBelowWhileNothingThereChanged) {
    FrameRenderer::Get().InstallHook();
    auto& fr = FrameRenderer::Get();
    // The demo animates every frame: a still picture of a few images instead.
    Engine::Get().Reset();
    GameObject::Create("Camera")->AddComponent<Camera>()->backgroundColor = {0.3f, 0.3f, 0.35f, 1};
    GameObject* below = uitest::MakeCanvas({270, 480});
    std::vector<RectTransform*> still;
    for (int i = 0; i < 4; ++i) {
        RectTransform* r =
            uitest::MakeRect(below, {0.5f, 0.5f}, {0.5f, 0.5f}, {float(30 * i - 45), float(40 * i - 60)}, {90, 70});
        r->gameObject()->AddComponent<Image>()->SetColor(
            {0.2f * float(i), 0.7f, 1 - 0.2f * float(i), 0.5f + 0.15f * float(i)});
        still.push_back(r);
    }
    GameObject* top = uitest::MakeCanvas({270, 480});
    top->GetComponent<Canvas>()->sortingOrder = 100;
    auto* cover = uitest::MakeRect(top, {0, 0}, {1, 1}, {0, 0}, {8, 8})->gameObject()->AddComponent<Image>();
    const Rgba tint(0.9f, 0.5f, 0.2f, 1);
    // Below 0: the cover is switched off.
    auto fade = [&](float alpha) {
        cover->gameObject()->SetActive(alpha >= 0);
        if (alpha >= 0) cover->SetColor({tint.r, tint.g, tint.b, alpha});
    };
    fade(1);
    ASSERT_TRUE(StepAndCheck("the cover"));
    struct Step {
        const char* what;
        float alpha;
        bool changeBelow;  // moved before the frame
        bool check;        // compared with a full redraw (which refills every copy)
        bool restored;     // below the cover at most what changed there drawn
    };
    // A check's full redraw leaves the next frame's scene damaged (its clear is recorded
    // anew), so every checked frame follows an unchecked one.
    const Step steps[] = {
        {"fading, first frame", 0.8f, false, false, true},
        {"fading on", 0.6f, false, true, true},
        {"opaque again", 1.0f, false, false, true},
        {"a change below the opaque cover", 1.0f, true, false, true},
        {"another one", 1.0f, true, false, true},
        // What changed under the cover is drawn again, the rest put back.
        {"fading after changes it hid", 0.5f, false, true, true},
        {"fading on from there", 0.4f, false, false, true},
        {"and on", 0.35f, false, true, true},
        // Only where it changed below is drawn again, the rest is put back.
        {"a change below the translucent cover", 0.3f, true, true, true},
        {"fading after it", 0.25f, false, false, true},
        {"another change below it", 0.25f, true, true, true},
        {"fading after that", 0.22f, false, false, true},
        {"opaque once more", 1.0f, false, false, true},
        {"a change under it", 1.0f, true, false, true},
        // The first frame under it in which nothing changes brings the copy up to date, and
        // the screen still shows the cover.
        {"a quiet frame under it", 1.0f, false, true, true},
        {"quiet again", 1.0f, false, false, true},
        {"and again, catching up after the check", 1.0f, false, false, true},
        {"fading after that catch-up", 0.45f, false, true, true},
        // A cover that comes back starts from the frame on screen, but where that changed.
        {"the cover gone", -1, false, false, false},
        {"still gone", -1, true, false, false},
        {"the cover back, faint, over a change", 0.1f, true, true, true},
        {"and on", 0.2f, false, true, true},
        {"and again", 0.2f, false, true, true},
    };
    int moved = 0;
    for (const Step& s : steps) {
        if (s.changeBelow) still[size_t(moved++) % still.size()]->anchoredPosition += Vec2(9, -4);
        fade(s.alpha);
        bool restored = false;
        if (s.check) {
            ASSERT_TRUE(StepAndCheck(s.what, nullptr, &restored));
        } else {
            Engine::Get().Step(1.0f / 60.0f);
            restored = fr.restoredBelow();
        }
        EXPECT_EQ(restored, s.restored) << s.what;
    }
}

}  // namespace
