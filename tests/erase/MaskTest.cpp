/*
 * Exercises what surrounds mask drawing: how textures are shared out, reused and dropped, where a
 * stamp lands on a turned layer, and how bad formats and sizes are turned away. Starting a stage
 * is what gives a mask its texture, so the tests do that before they look at a mask's state. The
 * pool is reached through one shared instance, so checks on its entry count depend on what it held
 * beforehand.
 */
#include "EraseFixture.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "erase/EraseRegistration.h"

namespace erasetest {
namespace {

using MaskTest = EraseFixture;

TEST_F(MaskTest, PoolHandsOutByExactSizeAndTakesBackOnDestruction) {
    RendererMask* a = Layer({0, 0, 0}, 1, 1, 512);
    RendererMask* b = Layer({0, 0, 0}, 1, 1, 512);
    RendererMask* c = Layer({0, 0, 0}, 1, 1, 256);
    ctrl->StartStage({a, b, c});
    auto* cache = RenderTextureCache::Instance();
    ASSERT_EQ(cache->States().size(), 3u);
    // Kept as plain pointers to compare identity later. They stay valid after the layers are gone
    // because the pool keeps its entries.
    std::vector<RenderTexture*> first;
    for (RendererMask* m : {a, b, c}) first.push_back(m->MaskTextureState()->texture.get());
    EXPECT_NE(first[0], first[1]);
    EXPECT_EQ(first[2]->width(), 256);
    for (RendererMask* m : {a, b, c}) Destroy(m->gameObject());
    // A frame passes so that the destruction has taken effect before the pool is checked.
    Frame();
    for (const auto& s : cache->States()) EXPECT_FALSE(s->isUsed);
    EXPECT_TRUE(first[0]->IsCreated());  // freed, not released

    // The sizes come in the opposite order from before, so a match by position would fail. The 256
    // mask gets the old 256 texture, the 512 mask the first of the two free 512 ones, and no entry
    // is added.
    RendererMask* d = Layer({0, 0, 0}, 1, 1, 256);
    RendererMask* e = Layer({0, 0, 0}, 1, 1, 512);
    ctrl->StartStage({d, e});
    EXPECT_EQ(d->MaskTextureState()->texture.get(), first[2]);
    EXPECT_EQ(e->MaskTextureState()->texture.get(), first[0]);
    EXPECT_EQ(cache->States().size(), 3u);
}

TEST_F(MaskTest, ClearThresholdReleasesEverythingAtFifteenNotFourteen) {
    for (int entries : {14, 15}) {
        auto* cache = RenderTextureCache::Instance();
        cache->Clear();
        std::vector<std::shared_ptr<RenderTextureState>> held;
        // Each width is different, 8, 9, 10 and so on, so no request can be met by an existing
        // entry and the count equals the number of calls.
        for (int i = 0; i < entries; ++i) held.push_back(cache->Get(8 + i, 8));
        // One entry is free and the rest are in use. At 15 even those in use are released, which
        // held[1] shows; the shared pointers here keep the states readable after the pool drops
        // them.
        cache->Free(held[0]);
        cache->CheckClearThreshold();
        EXPECT_EQ(cache->States().size(), entries == 15 ? 0u : 14u) << entries;
        EXPECT_EQ(held[1]->texture->IsCreated(), entries == 14) << entries;
    }
}

TEST_F(MaskTest, StampErasesTheTexelsUnderItAndRendererGetsTheMask) {
    // A 4 x 4 layer centred at (1, 0), turned by 90 degrees: mask texels follow the
    // layer's own texture coordinates, not the screen.
    RendererMask* m = Layer({1, 0, 0}, 4, 4, 128, 90);
    ctrl->StartStage({m});
    auto* sr = m->gameObject()->GetComponent<SpriteRenderer>();
    EXPECT_EQ(sr->propertyBlock().GetTexture(RendererMask::shaderId_MaskTex), m->MaskTextureState()->texture);
    // World (1, 1.5) is local (1.5, 0) after the turn: uv (0.875, 0.5).
    Press({1, 1.5f});
    // No frame runs between press and release, so these two calls alone must bring the stamp into
    // the mask.
    Release({1, 1.5f});
    EXPECT_EQ(MaskAt(m, 0.875f, 0.5f), 255);
    // This is where the stamp would land if the layer's turn were ignored: 1.5 / 4 + 0.5 = 0.875
    // along v.
    EXPECT_EQ(MaskAt(m, 0.5f, 0.875f), 0);
    EXPECT_EQ(MaskAt(m, 0.1f, 0.5f), 0);
}

#if defined(SCRUBLA_ASSERTS) && SCRUBLA_ASSERTS
// A mask drawn into anything but one 8-bit channel is a programmer's error: it stops.
TEST_F(MaskTest, AMaskTargetOfAnotherFormatStopsTheProgram) {
    // Forked as it stands: the child keeps this test's game context.
    GTEST_FLAG_SET(death_test_style, "fast");
    RendererMask* m = Layer({0, 0, 0}, 1, 1, 64);
    ctrl->StartStage({m});
    // Same size as before, so the format alone triggers the stop.
    m->MaskTextureState()->texture = std::make_shared<RenderTexture>(64, 64, 0, TextureFormat::RGBA8);
    EXPECT_DEATH(m->UpdateMask(), "a mask target is one 8-bit channel");
}
#endif

TEST_F(MaskTest, BadMaskSizeInTemplateNamesFileAndObject) {
    RegisterEraseComponents();
    // The sizes cover zero, a pair whose product overflows 32 bits, and a bad height beside a
    // default width.
    for (const char* size : {R"("width": 0)", R"("width": 2147483647, "height": 2147483647)", R"("height": 100000)"}) {
        SCOPED_TRACE(size);
        LogCapture cap;
        auto tpl = Template::Parse(std::string(R"({"name": "Level", "children": [{"name": "Cat",
            "components": [{"type": "SpriteRendererMask", )") +
                                       size + "}]}]}",
                                   "levels/masks.json");
        ASSERT_TRUE(tpl);
        // Parsing succeeds and the size is refused only on instantiation, with a single error even
        // when both sides are bad.
        EXPECT_EQ(tpl->Instantiate(), nullptr);
        ASSERT_EQ(cap.Count(LogLevel::Error), 1);
        EXPECT_TRUE(cap.Contains("levels/masks.json"));
        EXPECT_TRUE(cap.Contains("Level/Cat"));
        EXPECT_TRUE(cap.Contains("width") || cap.Contains("height"));
    }

    // Set by code instead: the mask stays off, nothing breaks.
    LogCapture cap;
    for (int bad : {-3, 100000}) {
        RendererMask* m = Layer({0, 0, 0});
        m->height = bad;
        ctrl->StartStage({m});
        EXPECT_FALSE(m->MaskTextureState());
        // Pressing on a layer whose mask has no texture must do nothing. The final count of two
        // errors, one for each bad size, also shows that the pointer calls log none.
        Press({0, 0});
        Release({0, 0});
    }
    EXPECT_EQ(cap.Count(LogLevel::Error), 2);
    EXPECT_TRUE(cap.Contains("is not within 1 .. 8192"));
}

}  // namespace
}  // namespace erasetest
