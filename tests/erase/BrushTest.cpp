/*
 * Tests the eraser brush from its stamp geometry up to the skins that shape it. The first tests
 * drive a live brush: stamp positions go in and mesh arrays come out, then a skin is applied and
 * its effect is followed into the brush, its child and the controller's material. The SkinFiles
 * tests need no brush; they write small JSON files into a scratch content directory and check
 * which skins load and what the refusals say.
 */
#include <filesystem>
#include <fstream>

#include "EraseFixture.h"
#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "erase/EraseRegistration.h"

namespace erasetest {
namespace {

using BrushTest = EraseFixture;

TEST_F(BrushTest, StampMeshLayout) {
    // 100 x 50 pixels at 100 pixels per unit is 1 x 0.5 units, hence the half size (0.5, 0.25)
    // below.
    brush->spriteRenderer->sprite = Sprite::Create(SolidTexture(100, 50, Rgba(1)), 100);
    brush->Initialize();
    EXPECT_EQ(brush->HalfSize(), Vec2(0.5f, 0.25f));
    brush->UpdateMesh({{1, 2}});
    // Held by reference across the later UpdateMesh calls, so the brush must refill this mesh and
    // not swap in another.
    const Mesh& m = *brush->brushMesh;
    // Corners run lower left, upper left, lower right, upper right: x is 1 -/+ 0.5 and y is 2 -/+
    // 0.25. The uv and index order below depend on it.
    EXPECT_EQ(m.vertices(),
              (std::vector<Vec3>{{0.5f, 1.75f, 0}, {0.5f, 2.25f, 0}, {1.5f, 1.75f, 0}, {1.5f, 2.25f, 0}}));
    EXPECT_EQ(m.uv(), (std::vector<Vec2>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(m.triangles(), (std::vector<int>{0, 1, 2, 2, 1, 3}));

    brush->UpdateMesh({{0, 0}, {1, 0}, {2, 0}});
    ASSERT_EQ(m.vertexCount(), 12);
    ASSERT_EQ(m.triangles().size(), 18u);
    // The third stamp's indices are the first one's 0, 1, 2, 2, 1, 3 moved up by its first vertex,
    // 2 * 4 = 8.
    EXPECT_EQ(std::vector<int>(m.triangles().begin() + 12, m.triangles().end()),
              (std::vector<int>{8, 9, 10, 10, 9, 11}));
    EXPECT_EQ(m.vertices()[8], Vec3(1.5f, -0.25f, 0));

    // No stamps must leave an empty mesh, not the last stroke's quads.
    brush->UpdateMesh({});
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_TRUE(m.triangles().empty());
}

TEST_F(BrushTest, SkinAppliesScaleSpritesRadiusAndRaisesEvent) {
    int raised = 0;
    // The init capture copies the old callback before the assignment replaces it, so the wrapper
    // can still call it.
    brush->ApplyPropertyEvent = [&, inner = brush->ApplyPropertyEvent] {
        ++raised;
        inner();  // the controller's: re-textures its brush material
    };
    brush->ApplyProperty();  // no skin: nothing changes, no event
    EXPECT_EQ(raised, 0);
    EXPECT_NEAR(brush->HalfSize().x, 0.2f, 1e-6f);

    auto skin = std::make_shared<EraserProperty>();
    skin->spriteMask = Sprite::Create(DiscTexture(50), 100);
    skin->spriteDisplay = Sprite::Create(SolidTexture(8, 8, Rgba(1)), 100);
    skin->detectPointRadius = 0.7f;
    skin->scale = 1;
    brush->SetProperty(skin);
    const Vec2 one = brush->HalfSize();
    // The mask is 50 pixels wide at 100 per unit: 0.5 units, so half is 0.25 at scale 1.
    EXPECT_NEAR(one.x, 0.25f, 1e-6f);
    // Changing the shared skin does nothing by itself here; the brush takes the new scale at the
    // next ApplyProperty.
    skin->scale = 2;
    brush->ApplyProperty();
    EXPECT_NEAR(brush->HalfSize().x, 2 * one.x, 1e-6f);
    EXPECT_NEAR(brush->HalfSize().y, 2 * one.y, 1e-6f);
    // One from SetProperty, which applies the skin itself, and one from the explicit
    // ApplyProperty.
    EXPECT_EQ(raised, 2);
    EXPECT_FLOAT_EQ(brush->detectPointRadius, 0.7f);
    EXPECT_EQ(brush->GetSprite(), skin->spriteMask);
    // The two sprites go to different places: the mask is what the brush stamps with, the display
    // sprite sits on its first child.
    EXPECT_EQ(brush->transform().GetChild(0)->gameObject()->GetComponent<SpriteRenderer>()->sprite,
              skin->spriteDisplay);
    EXPECT_EQ(ctrl->brushMaterial->GetTexture(ShaderIds::MainTex()), skin->spriteMask->texture());
}

class SkinFiles : public ::testing::Test {
protected:
    void SetUp() override {
        gfx::Init();
        RegisterEraseComponents();
        dir = std::string(SCRUBLA_BUILD_DIR) + "/erase_skin_fixture";
        std::filesystem::create_directories(dir + "/art");
        SavePNG(*DiscTexture(16), dir + "/art/disc.png");
        Assets::SetContentDir(dir);
    }
    // The content directory outlives the fixture, so later tests get the built content back.
    void TearDown() override { Assets::SetContentDir(std::string(SCRUBLA_BUILD_DIR) + "/content"); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }
    std::string dir;
};

TEST_F(SkinFiles, PoolFindsFirstByIdAndRefusesBrokenSkins) {
    Write("a.json",
          R"({"id": "eraser_0", "spriteDisplay": "art/disc.png", "spriteMask": "art/disc.png", "scale": 1.5})");
    Write("b.json",
          R"({"id": "eraser_0", "spriteDisplay": "art/disc.png", "spriteMask": "art/disc.png", "scale": 0.5})");
    Write("nomask.json", R"({"id": "eraser_9", "spriteDisplay": "art/disc.png"})");
    // Four entries, two survivors: nomask.json lacks its mask and 7 is no file name. A bad entry
    // is logged and skipped, and the rest of the pool still loads.
    Write("pool.json", R"({"eraserProperties": ["a.json", "nomask.json", "b.json", 7]})");
    LogCapture cap;
    auto pool = Assets::Load<EraserPropertyPool>("pool.json");
    ASSERT_TRUE(pool);
    ASSERT_EQ(pool->eraserProperties.size(), 2u);
    ASSERT_TRUE(pool->Get("eraser_0"));
    // Both files carry this id; a.json is listed first, so its 1.5 wins over 0.5.
    EXPECT_FLOAT_EQ(pool->Get("eraser_0")->scale, 1.5f);
    // Ids are matched with case.
    EXPECT_EQ(pool->Get("Eraser_0"), nullptr);
    EXPECT_EQ(pool->Get("eraser_9"), nullptr);
    EXPECT_TRUE(cap.Contains("nomask.json")) << cap.lines().front().text;
    EXPECT_TRUE(cap.Contains("spriteMask"));
    EXPECT_TRUE(cap.Contains("eraserProperties[3]"));

    // When the list itself has the wrong type, the whole pool is refused, unlike for one bad
    // entry.
    Write("notalist.json", R"({"eraserProperties": "a.json"})");
    EXPECT_EQ(Assets::Load<EraserPropertyPool>("notalist.json"), nullptr);
    EXPECT_TRUE(cap.Contains("asset notalist.json"));
}

// A skin that detects or stamps nothing, or everything, makes every level unwinnable: it is
// refused with its field and value, and the bounds themselves load.
TEST_F(SkinFiles, ScaleAndRadiusOutsideTheirRangeAreRefusedByName) {
    struct Case {
        const char* fields;
        const char* error;  // empty: loads
    };
    for (const Case& c : {
             Case{R"("scale": 0.05, "detectPointRadius": 0.02)", ""},
             Case{R"("scale": 2, "detectPointRadius": 2)", ""},
             Case{R"("scale": 0, "detectPointRadius": 0.3)", R"(field "scale": 0 is out of range (0.05 to 2))"},
             Case{R"("scale": 1e9, "detectPointRadius": 0.3)", R"(field "scale": 1e+09 is out of range (0.05 to 2))"},
             Case{R"("scale": 1, "detectPointRadius": 0)",
                  R"(field "detectPointRadius": 0 is out of range (0.02 to 2))"},
             Case{R"("scale": 1, "detectPointRadius": 1e9)",
                  R"(field "detectPointRadius": 1e+09 is out of range (0.02 to 2))"},
             Case{R"("scale": 1, "detectPointRadius": -1)",
                  R"(field "detectPointRadius": -1 is out of range (0.02 to 2))"},
         }) {
        SCOPED_TRACE(c.fields);
        // The skin has no id, yet the in-range cases load, so a skin file may leave it out.
        Write("skin.json",
              std::string(R"({"spriteDisplay": "art/disc.png", "spriteMask": "art/disc.png", )") + c.fields + "}");
        std::string err;
        const auto skin = EraserProperty::LoadFile(dir + "/skin.json", err);
        EXPECT_EQ(err, c.error);
        // The right side is true when a message is expected, so a skin must come back exactly when
        // there is no error.
        EXPECT_EQ(skin == nullptr, *c.error != 0);
    }
}

}  // namespace
}  // namespace erasetest
