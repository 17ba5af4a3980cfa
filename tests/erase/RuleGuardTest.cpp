// The one-stroke rule and the mask bookkeeping it stands on, each pinned by a test that
// fails when its line of code is broken.
#include "EraseFixture.h"
#include "engine/anim/SpriteSkin.h"
#include "engine/anim/SpriteSkinData.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "erase/EraseRegistration.h"

namespace erasetest {
namespace {

using RuleGuardTest = EraseFixture;

int StampCount(const EraseBrushController* b) { return b->brushMesh->vertexCount() / 4; }

TEST_F(RuleGuardTest, TheNextStagesPointsRegisteredByTheCompletionHandlerCount) {
    RendererMask* first = Layer({0, 0, 0});
    RendererMask* second = Layer({0, 0, 0});
    ctrl->StartStage({first});
    Points({{0, 0}}, true);
    // As the game does: the handler starts the next stage, whose points register now.
    ctrl->StageCompletedEvent = [&] {
        ctrl->StartStage({second});
        Points({{3, 3}}, true);
    };
    Press({0, 0});
    Release({0, 0});
    ASSERT_EQ(sounds, (std::vector<std::string>{"complete"}));
    ASSERT_EQ(detect->pointGroups.size(), 1u);
    Press({0, 0});  // misses (3, 3): the second stage is not done
    Release({0, 0});
    EXPECT_EQ(sounds, (std::vector<std::string>{"complete", "failed"}));
}

TEST_F(RuleGuardTest, NothingIsDrawnWhileTheStageIsComplete) {
    RendererMask* m = Layer({0, 0, 0});
    ctrl->StartStage({m});
    Press({-1, 0});
    Release({-1, 0});  // no points: any clean stroke completes
    ASSERT_TRUE(ctrl->IsCompleted());
    EXPECT_EQ(MaskAt(m, 0.75f, 0.5f), 0);
    Press({1, 0});
    Drag({1, 1});
    Frame();
    Release({1, 1});
    EXPECT_EQ(MaskAt(m, 0.75f, 0.5f), 0);
    EXPECT_EQ(MaskAt(m, 0.75f, 0.75f), 0);
    EXPECT_EQ(MaskAt(m, 0.25f, 0.5f), 255);  // the completed stroke stays
}

TEST_F(RuleGuardTest, AStageStartsFromAClearMaskEvenOnAReusedTarget) {
    RendererMask* old = Layer({0, 0, 0}, 4, 4, 64);
    ctrl->StartStage({old});
    Press({0, 0});
    Release({0, 0});
    ASSERT_EQ(MaskMax(old), 255);
    RenderTexture* target = old->MaskTextureState()->texture.get();
    Destroy(old->gameObject());
    Frame();
    RendererMask* fresh = Layer({0, 0, 0}, 4, 4, 64);
    ctrl->StartLevel();
    ctrl->StartStage({fresh});
    ASSERT_EQ(fresh->MaskTextureState()->texture.get(), target);  // the pool handed it back
    EXPECT_EQ(MaskMax(fresh), 0);
}

TEST_F(RuleGuardTest, ThePoolMatchesWidthAndHeight) {
    auto* cache = RenderTextureCache::Instance();
    auto wide = cache->Get(512, 512);
    cache->Free(wide);
    auto flat = cache->Get(512, 256);
    EXPECT_NE(flat, wide);
    EXPECT_EQ(flat->texture->height(), 256);
    auto tall = cache->Get(256, 512);
    EXPECT_NE(tall, wide);
    EXPECT_EQ(tall->texture->width(), 256);
    EXPECT_EQ(cache->Get(512, 512), wide);
}

TEST_F(RuleGuardTest, AMovingMaskFollowsItsObjectOnlyWhenAskedTo) {
    for (bool follows : {true, false}) {
        SCOPED_TRACE(follows);
        RendererMask* m = Layer({0, 0, 0});
        m->transformChangedOvertime = follows;
        ctrl->StartStage({m});
        m->transform().SetLocalPosition({1, 0, 0});  // after the stage start
        Press({1, 0});
        Release({1, 0});
        // Following: the stamp lands on the layer's centre. Not following: where the
        // layer stood at the stage start, a quarter of its width to the right.
        EXPECT_EQ(MaskAt(m, 0.5f, 0.5f), follows ? 255 : 0);
        EXPECT_EQ(MaskAt(m, 0.75f, 0.5f), follows ? 0 : 255);
        Destroy(m->gameObject());
        Frame();
    }
}

TEST_F(RuleGuardTest, TheSkinnedMaskTakesTheDeformedShapeEveryFrame) {
    // A 2 x 1 picture hanging from its left edge; bone B1 holds the right edge.
    auto* go = GameObject::Create("Flag");
    auto* renderer = go->AddComponent<SpriteRenderer>();
    renderer->sprite = Sprite::Create(SolidTexture(200, 100, Rgba(1)), Rect{0, 0, 200, 100}, {0, 0.5f}, 100);
    auto* b0 = GameObject::Create("B0");
    b0->transform().SetParent(&go->transform(), false);
    auto* b1 = GameObject::Create("B1");
    b1->transform().SetParent(&b0->transform(), false);
    b1->transform().SetLocalPosition({2, 0, 0});
    auto* skin = go->AddComponent<SpriteSkin>();
    skin->skinData = SpriteSkinData::Parse(
        R"({ "bones": ["B0", "B0/B1"], "grid": [1, 1], "weights": [ [[0, 1]], [[1, 1]], [[0, 1]], [[1, 1]] ] })",
        "test.skin.json");
    ASSERT_TRUE(skin->Initialize());
    auto* mask = go->AddComponent<SpriteSkinMask>();
    mask->width = mask->height = 64;
    mask->spriteRenderer = renderer;
    mask->spriteSkin = skin;
    ctrl->StartStage({mask});
    Frame();                                      // the mask takes the bind pose
    b1->transform().SetLocalPosition({2, 2, 0});  // the right edge goes up two units
    Frame();
    Frame();
    // The right edge's middle now stands at (2, 2): a stamp there erases the picture's
    // right edge; the bind-pose spot (2, 0) is empty sky.
    Press({1.9f, 2});
    Release({1.9f, 2});
    EXPECT_EQ(MaskAt(mask, 0.97f, 0.5f), 255);
    EXPECT_EQ(MaskMax(mask), 255);
}

TEST_F(RuleGuardTest, TheMaskJoinsTheRenderersOtherPropertyValues) {
    RendererMask* m = Layer({0, 0, 0});
    auto* sr = m->gameObject()->GetComponent<SpriteRenderer>();
    const int tint = Shader::PropertyToID("_Tint");
    MaterialPropertyBlock block;
    block.SetFloat(tint, 0.25f);
    sr->SetPropertyBlock(block);
    ctrl->StartStage({m});
    EXPECT_EQ(sr->propertyBlock().GetFloat(tint), 0.25f);
    EXPECT_EQ(sr->propertyBlock().GetTexture(RendererMask::shaderId_MaskTex), m->MaskTextureState()->texture);
}

TEST_F(RuleGuardTest, StampSpacingIsBoundedBelowAndAFrameLaysAtMostTheCap) {
    RegisterEraseComponents();
    for (const char* spacing : {"0", "-1", "0.00001"}) {
        LogCapture cap;
        auto tpl = Template::Parse(std::string(R"({"name": "E", "components": [{"type": "ErasingController",
            "brushDragDistance": )") + spacing +
                                       "}]}",
                                   "scenes/erase.json");
        ASSERT_TRUE(tpl);
        EXPECT_EQ(tpl->Instantiate(), nullptr) << spacing;
        EXPECT_TRUE(cap.Contains("brushDragDistance")) << spacing;
        EXPECT_TRUE(cap.Contains("must be at least 0.001")) << spacing;
    }
    // Set too fine in code: one long frame still costs no more than the cap, evenly spread.
    ctrl->brushDragDistance = 1e-5f;
    ctrl->StartStage({Layer({0, 0, 0})});
    Points({{4, 0}}, true);
    Press({-4, 0});
    Drag({4, 0});
    Frame();
    EXPECT_EQ(StampCount(brush), ErasingController::kMaxStampsPerFrame);
    const auto& v = brush->brushMesh->vertices();
    EXPECT_NEAR(v[4 * 1].x - v[0].x, 8.0f / ErasingController::kMaxStampsPerFrame, 1e-4f);
    Release({4, 0});
    EXPECT_EQ(sounds, (std::vector<std::string>{"complete"}));
}

}  // namespace
}  // namespace erasetest
