// SkeletonAnimation and SpriteSkin on live objects, driven by Engine::Step.
#include <gtest/gtest.h>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SpriteSkin.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Shader.h"

namespace eng {
namespace {

// A 2 x 2 box one unit along an arm that turns 90 degrees in its first second.
const char* kArm = R"({
  "bones": [ { "name": "root" }, { "name": "arm", "parent": "root" } ],
  "slots": [ { "name": "arm", "bone": "arm", "attachment": "box",
               "attachments": { "box": { "region": [0, 0, 1, 1], "x": 1, "width": 2, "height": 2 } } } ],
  "animations": {
    "turn": { "bones": { "arm": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 90 } ] } } },
    "back": { "bones": { "arm": { "rotate": [ { "time": 0, "angle": -90 }, { "time": 1, "angle": -90 } ] } } } } })";

// Runs callbacks in the frame's Update and LateUpdate.
struct Probe : Component {
    // Either callback may stay empty. Calling an empty std::function throws, so both overrides
    // test it first.
    std::function<void()> onUpdate, onLateUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override {
        if (onLateUpdate) onLateUpdate();
    }
};

// Each test starts from a reset engine and resets it again afterwards, so objects made by one test
// don't step along in the next. Derived fixtures rely on this order: reset first, then create
// objects.
class AnimComponents : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        gfx::Init();
        RegisterAnimModule();
        Assets::SetContentDir(SCRUBLA_BUILD_DIR "/content");
    }
    void TearDown() override { Engine::Get().Reset(); }
};

// Compares x and y only; a wrong z would go unnoticed. The tolerance absorbs the rounding of sine
// and cosine.
void ExpectAt(const Vec3& got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

TEST_F(AnimComponents, SkeletonMeshFollowsAnimationTimeInOneMesh) {
    auto* go = GameObject::Create("Arm");
    // If the object's position leaked into the vertices, every expected x below would be off by 5.
    go->transform().SetLocalPosition({5, 0, 0});  // vertices stay in the object's own space
    auto* sa = go->AddComponent<SkeletonAnimation>();
    sa->skeletonDataAsset = SkeletonData::Parse(kArm, "arm.skeleton.json");
    sa->animationName = "turn";
    sa->loop = false;
    ASSERT_TRUE(sa->Initialize());
    // Taken before the first step, so the loop can tell whether the component refills this mesh or
    // swaps in another. Later reads through this pointer depend on it being refilled.
    const std::shared_ptr<Mesh> mesh = go->GetComponent<MeshFilter>()->mesh;
    ASSERT_TRUE(mesh);
    ASSERT_TRUE(go->GetComponent<MeshRenderer>());
    EXPECT_TRUE(go->GetComponent<MeshRenderer>()->propertyBlock().GetTexture(Shader::PropertyToID("_MainTex")));

    // (2, -1) is the box's lower-right corner; it turns about the origin with the arm.
    struct Frame {
        float dt;
        float angle;
    };
    // The steps add up to 0.5, 1 and 2 s of track time. The angle is halfway at 45 degrees, then
    // 90, and stays there because looping is off and the last key holds.
    for (Frame f : {Frame{0.5f, 45}, Frame{0.5f, 90}, Frame{1, 90}}) {
        Engine::Get().Step(f.dt);
        ASSERT_EQ(go->GetComponent<MeshFilter>()->mesh, mesh) << "the mesh object must stay the same";
        ASSERT_EQ(mesh->vertexCount(), 4);
        const float r = f.angle * kDeg2Rad;
        // This is (2, -1) rotated by r. At 90 degrees the cosine is 0 and the sine 1, which gives
        // (1, 2).
        ExpectAt(mesh->vertices()[1], {2 * std::cos(r) + std::sin(r), 2 * std::sin(r) - std::cos(r)},
                 "angle " + std::to_string(f.angle));
        EXPECT_EQ(mesh->triangles().size(), 6u);
        EXPECT_GT(mesh->bounds().size().x, 0);
    }

    // Tint and a queued animation show up in the same mesh.
    sa->skeleton()->color = Rgba(1, 0.5f, 1, 0.25f);
    // "turn" has already run 2 s, past its end plus the delay (1.5 s), so the delay is expected to
    // count from this call: "turn" still holds after 0.25 s and "back" takes over at 0.5 s.
    sa->state()->AddAnimation(0, "back", false, 0.5f);
    Engine::Get().Step(0.25f);
    EXPECT_NEAR(mesh->colors()[0].a, 0.25f, 1e-6f);
    EXPECT_NEAR(mesh->colors()[0].g, 0.5f, 1e-6f);
    ExpectAt(mesh->vertices()[1], {1, 2}, "still the end of turn");
    Engine::Get().Step(0.25f);
    // Both keys of "back" are -90 degrees, so the result doesn't depend on how far the entry has
    // run: (2, -1) turns to (-1, -2).
    ExpectAt(mesh->vertices()[1], {-1, -2}, "back, 0.5 s after turn was queued");
}

TEST_F(AnimComponents, ShippedFlowerAndFlagTemplatesWork) {
    // Opened before the first load so that the closing check covers loading, instantiating and
    // stepping of both templates.
    LogCapture cap;
    auto flower = Assets::Load<Template>("anim/flower.template.json");
    ASSERT_TRUE(flower);
    GameObject* f = flower->Instantiate();
    ASSERT_TRUE(f);
    auto* sa = f->GetComponent<SkeletonAnimation>();
    ASSERT_TRUE(sa && sa->valid());
    for (const char* name : {"idle", "hint", "win"}) EXPECT_TRUE(sa->skeleton()->data().FindAnimation(name)) << name;
    const std::shared_ptr<Mesh> mesh = sa->mesh();
    // This has to be a copy. The step rewrites the same mesh, so a reference into it could end up
    // being compared with itself.
    const std::vector<Vec3> before = mesh->vertices();
    Engine::Get().Step(0.5f);
    EXPECT_EQ(sa->mesh(), mesh);
    EXPECT_EQ(mesh->vertices().size(), before.size());
    EXPECT_NE(mesh->vertices(), before) << "idle sways the flower";
    auto tex = f->GetComponent<MeshRenderer>()->propertyBlock().GetTexture(Shader::PropertyToID("_MainTex"));
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 256);

    auto flag = Assets::Load<Template>("anim/flag.template.json");
    ASSERT_TRUE(flag);
    GameObject* g = flag->Instantiate();
    ASSERT_TRUE(g);
    auto* skin = g->GetComponent<SpriteSkin>();
    ASSERT_TRUE(skin && skin->valid());
    EXPECT_EQ(skin->vertexCount(), 27);
    EXPECT_EQ(cap.Count(LogLevel::Error), 0) << (cap.lines().empty() ? "" : cap.lines()[0].text);
}

// Adds a flag object with two chained bones to the base fixture. All later positions derive from
// the rest layout built here.
class SpriteSkinTest : public AnimComponents {
protected:
    void SetUp() override {
        // gtest calls only the overriding SetUp, so the base one is called by hand. It must come
        // first because its engine reset would otherwise hit the objects created below.
        AnimComponents::SetUp();
        // A 2 x 1 unit picture hanging from its left edge; bone B1 holds the right edge.
        auto tex = std::make_shared<Texture2D>(200, 100);
        go = GameObject::Create("Flag");
        renderer = go->AddComponent<SpriteRenderer>();
        // At 100 pixels per unit the picture measures 2 x 1 units, and the pivot puts x in 0..2
        // and y in -0.5..0.5. Vertices run bottom left, bottom right, top left, top right.
        renderer->sprite = Sprite::Create(tex, Rect{0, 0, 200, 100}, {0, 0.5f}, 100);
        b0 = GameObject::Create("B0");
        b0->transform().SetParent(&go->transform(), false);
        b1 = GameObject::Create("B1");
        b1->transform().SetParent(&b0->transform(), false);
        b1->transform().SetLocalPosition({2, 0, 0});
        go->transform().SetLocalPosition({10, 3, 0});  // skinning works in the object's space
        skin = go->AddComponent<SpriteSkin>();
        // Bones are named by their path below the object, so the hierarchy must be in place before
        // Initialize. Each weight entry is a pair of bone index and weight: vertices 0 and 2 (left
        // edge) follow B0, 1 and 3 (right edge) follow B1.
        skin->skinData = SpriteSkinData::Parse(
            R"({ "bones": ["B0", "B0/B1"], "grid": [1, 1],
                 "weights": [ [[0, 1]], [[1, 1]], [[0, 1]], [[1, 1]] ] })",
            "test.skin.json");
        ASSERT_TRUE(skin->skinData);
        // The skin data has no rest transforms, so the bones must already stand in their rest
        // places here; later moves count as displacement from them.
        ASSERT_TRUE(skin->Initialize());
    }
    GameObject *go = nullptr, *b0 = nullptr, *b1 = nullptr;
    SpriteRenderer* renderer = nullptr;
    SpriteSkin* skin = nullptr;
};

TEST_F(SpriteSkinTest, PositionsFollowBonesAndQueriesSeeTheLastCompletedFrame) {
    ASSERT_EQ(skin->vertexCount(), 4);
    // -1 means no frame has been deformed yet; the position query still answers, with the bind
    // pose.
    EXPECT_EQ(skin->deformedFrame(), -1);
    ExpectAt(skin->GetDeformedVertexPositionData()[3], {2, 0.5f}, "bind pose, top right");

    auto* probe = go->AddComponent<Probe>();
    std::vector<Vec3> seenInUpdate, seenInLate;
    // The callbacks capture locals by reference, so the engine may only be stepped while those
    // locals are in scope.
    probe->onUpdate = [&] {
        b1->transform().SetLocalPosition({2, 1, 0});  // the right edge goes up one unit
        seenInUpdate = skin->GetDeformedVertexPositionData();
    };
    probe->onLateUpdate = [&] { seenInLate = skin->GetDeformedVertexPositionData(); };
    // Update moves the bone, LateUpdate still reads the old positions, and the new ones are
    // available once Step returns. Deforming earlier in the frame would break the LateUpdate
    // check.
    Engine::Get().Step(0.02f);
    ExpectAt(seenInLate[3], {2, 0.5f}, "during the frame: the previous one");
    ExpectAt(skin->GetDeformedVertexPositionData()[3], {2, 1.5f}, "after the frame");
    ExpectAt(skin->GetDeformedVertexPositionData()[2], {0, 0.5f}, "left edge stays");
    EXPECT_EQ(skin->deformedFrame(), Time::frameCount);

    // What the renderer draws is the bent geometry.
    ASSERT_TRUE(renderer->sprite);
    EXPECT_NEAR(renderer->sprite->vertices()[3].y, 1.5f, 1e-4f);
    // Kept to show that deforming a second time replaces vertex data without adding to it.
    const size_t uvCount = renderer->sprite->uv().size();

    // Turning the root bone a quarter turn swings every vertex about the pivot.
    probe->onUpdate = [&] { b0->transform().SetLocalEulerAngles({0, 0, 90}); };
    Engine::Get().Step(0.02f);
    ExpectAt(seenInLate[3], {2, 1.5f}, "previous frame again");
    const auto& p = skin->GetDeformedVertexPositionData();
    // Bottom right rests at (2, -0.5) and is lifted to (2, 0.5). A quarter turn maps (x, y) to
    // (-y, x), hence (-0.5, 2).
    ExpectAt(p[1], {-0.5f, 2}, "bottom right: raised by B1, then turned with B0");
    ExpectAt(p[2], {-0.5f, 0}, "top left after the turn");
    // The tangent turns with the bone, from along x to along y.
    EXPECT_NEAR(skin->GetDeformedVertexTangentData()[2].y, 1, 1e-4f);
    EXPECT_EQ(renderer->sprite->uv().size(), uvCount);
}

TEST_F(SpriteSkinTest, MissingBoneOrWrongCountIsOneErrorNamingTheFile) {
    struct Case {
        const char* json;
        const char* fragment;
    };
    // Both texts parse. The first fails on a bone path, the second has no grid, so its single
    // weight entry can only clash with the sprite's four vertices in Initialize.
    const Case cases[] = {
        {R"({ "bones": ["B0", "B0/Nope"], "grid": [1, 1], "weights": [ [[0, 1]], [[1, 1]], [[0, 1]], [[1, 1]] ] })",
         "no bone object \"B0/Nope\""},
        {R"({ "bones": ["B0"], "weights": [ [[0, 1]] ] })", "the sprite has 4 vertices but the data gives 1 weights"},
    };
    for (const Case& c : cases) {
        auto* other = GameObject::Create("Other");
        other->AddComponent<SpriteRenderer>()->sprite = renderer->sprite;
        // With B0 present, the first case fails on "B0/Nope" alone and the second gets past the
        // bone lookup to the count check.
        GameObject::Create("B0")->transform().SetParent(&other->transform(), false);
        auto* s = other->AddComponent<SpriteSkin>();
        s->skinData = SpriteSkinData::Parse(c.json, "broken.skin.json");
        ASSERT_TRUE(s->skinData);
        // Starts after Parse, so the single expected line must come from Initialize.
        LogCapture cap;
        EXPECT_FALSE(s->Initialize());
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_TRUE(cap.Contains("broken.skin.json")) << cap.lines()[0].text;
        EXPECT_TRUE(cap.Contains(c.fragment)) << cap.lines()[0].text;
        Engine::Get().Step(0.02f);  // an invalid skin is inert
        EXPECT_EQ(s->vertexCount(), 0);
    }
}

}  // namespace
}  // namespace eng
