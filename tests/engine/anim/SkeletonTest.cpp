// Pose evaluation, loading errors and skinning arithmetic (no engine objects needed).
#include <gtest/gtest.h>

#include "engine/anim/Skeleton.h"
#include "engine/anim/SpriteSkinData.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

// An arm bone at the origin carrying a 2 x 2 region centred one unit along it, and a
// two-bone mesh whose middle vertex is shared half and half.
const char* kArm = R"({
  "atlas": { "image": "art/x.png", "width": 100, "height": 100 },
  "bones": [ { "name": "root" },
             { "name": "arm", "parent": "root" },
             { "name": "hand", "parent": "arm", "x": 2 } ],
  "slots": [
    { "name": "arm", "bone": "arm", "attachment": "box",
      "attachments": { "box": { "region": [0, 0, 50, 100], "x": 1, "width": 2, "height": 2 } } },
    { "name": "skin", "bone": "root", "attachment": "strip",
      "attachments": { "strip": { "type": "mesh",
        "vertices": [ { "pos": [0, 0], "uv": [0, 100] },
                      { "pos": [2, 0], "uv": [100, 100], "weights": [["root", 1], ["arm", 1]] },
                      { "pos": [4, 0], "uv": [100, 0], "weights": [["hand", 1]] } ],
        "triangles": [0, 1, 2] } } } ],
  "animations": {
    "turn":  { "bones": { "arm": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 90 } ] } } },
    "jump":  { "duration": 2,
               "bones": { "root": { "translate": [ { "time": 0, "x": 0, "y": 0, "curve": "stepped" },
                                                   { "time": 1, "x": 4, "y": 2 } ],
                                    "scale": [ { "time": 0, "x": 1, "y": 1 }, { "time": 1, "x": 3, "y": 1 } ] } } },
    "fade":  { "slots": { "arm": { "color": [ { "time": 0, "color": [1, 1, 1, 1] }, { "time": 1, "color": [1, 0, 0, 0] } ],
                                   "attachment": [ { "time": 0.5, "name": null } ] } } }
  } })";

// Only x and y are compared, to within 1e-4; z is ignored. `what` is printed on failure, so a case
// in a loop can be told apart.
void ExpectNear(Vec3 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

// The parsed data is shared and read-only; a pose lives in the Skeleton built on it, so tests can
// pose freely without disturbing `data`.
class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = SkeletonData::Parse(kArm, "arm.skeleton.json");
        // A fatal failure here makes gtest skip the test body, so the tests may use `data` without
        // checking it again.
        ASSERT_TRUE(data);
    }
    // Each call starts from a new Skeleton, so nothing carries over from an earlier pose. The
    // order matters: Apply sets the bones' local values, UpdateWorldTransform carries them down
    // the parent chain, and BuildGeometry places vertices from the result. `anim` must be a name
    // in kArm, since the lookup is dereferenced directly.
    SkeletonGeometry Pose(const char* anim, float t, bool loop) {
        Skeleton sk(data);
        data->FindAnimation(anim)->Apply(sk, t, loop);
        sk.UpdateWorldTransform();
        SkeletonGeometry g;
        sk.BuildGeometry(g);
        return g;
    }
    std::shared_ptr<const SkeletonData> data;
};

TEST_F(SkeletonTest, RegionFollowsBoneRotationOverTime) {
    struct Case {
        float time;
        bool loop;
        float angle;
    };
    // "turn" goes from 0 to 90 degrees in 1 s, so 0.5 s gives 45. At 1.5 s a non-looping pose
    // holds the last key at 90, while a looping one wraps to 0.5 s and gives 45 again.
    const Case cases[] = {{0, false, 0}, {0.5f, false, 45}, {1, false, 90}, {1.5f, false, 90}, {1.5f, true, 45}};
    for (const Case& c : cases) {
        const SkeletonGeometry g = Pose("turn", c.time, c.loop);
        // Four corners of the arm's box, then three mesh vertices, in slot order; the indices
        // below rely on this.
        ASSERT_EQ(g.positions.size(), 7u);
        const float r = c.angle * kDeg2Rad;
        // Turning about the origin is enough because the arm bone sits there.
        auto rot = [r](Vec2 p) {
            return Vec2(p.x * std::cos(r) - p.y * std::sin(r), p.x * std::sin(r) + p.y * std::cos(r));
        };
        // The box is 2 x 2 centred on x = 1, so x runs from 0 to 2 and y from -1 to 1, listed
        // counter-clockwise from the bottom left.
        const Vec2 corners[4] = {{0, -1}, {2, -1}, {2, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k)
            ExpectNear(g.positions[static_cast<size_t>(k)], rot(corners[k]), "t=" + std::to_string(c.time));
        // The mesh: vertex 1 is half root, half arm; vertex 2 rides the hand at the arm's tip.
        ExpectNear(g.positions[5], (Vec2(2, 0) + rot({2, 0})) * 0.5f, "shared vertex");
        // The hand has no keys of its own and only inherits the arm's turn, so its vertex swings
        // rigidly: at 90 degrees (4, 0) lands on (0, 4), while the shared vertex is the average of
        // (2, 0) and (0, 2), which is (1, 1).
        ExpectNear(g.positions[6], rot({4, 0}), "hand vertex");
    }
}

TEST_F(SkeletonTest, UvsComeFromAtlasPixelsWithVUp) {
    const SkeletonGeometry g = Pose("turn", 0, false);
    // Region [0, 0, 50, 100]: the quad's bottom-left shows the atlas's bottom-left.
    EXPECT_EQ(g.uvs[0], Vec2(0, 0));
    // Top right of the region: 50 of 100 pixels across gives u = 0.5, and pixel row 0 gives v = 1.
    EXPECT_EQ(g.uvs[2], Vec2(0.5f, 1));
    // Mesh vertex 2, after the quad's four: pixel (100, 0) becomes (1, 1).
    EXPECT_EQ(g.uvs[6], Vec2(1, 1));
    // The quad is two triangles sharing a diagonal; the mesh's own 0, 1, 2 are shifted by the four
    // vertices already there.
    EXPECT_EQ((std::vector<int>(g.triangles.begin(), g.triangles.end())),
              (std::vector<int>{0, 1, 2, 2, 3, 0, 4, 5, 6}));
}

TEST_F(SkeletonTest, SteppedTranslateAndLinearScale) {
    Skeleton sk(data);
    const Animation* jump = data->FindAnimation("jump");
    // The stated duration wins over the last key, which is at 1 s.
    EXPECT_FLOAT_EQ(jump->duration, 2);
    jump->Apply(sk, 0.9f, false);
    EXPECT_FLOAT_EQ(sk.FindBone("root")->x, 0);  // stepped: holds until the next key
    // Linear between 1 and 3: 1 + 2 * 0.9 = 2.8.
    EXPECT_NEAR(sk.FindBone("root")->scaleX, 2.8f, 1e-5f);
    // Past the last key but still within the duration, so both channels hold their final values.
    jump->Apply(sk, 1.5f, false);
    EXPECT_FLOAT_EQ(sk.FindBone("root")->x, 4);
    EXPECT_FLOAT_EQ(sk.FindBone("root")->y, 2);
    EXPECT_FLOAT_EQ(sk.FindBone("root")->scaleX, 3);
}

TEST_F(SkeletonTest, SlotColourAttachmentAndTintReachTheGeometry) {
    Skeleton sk(data);
    sk.color = Rgba(1, 1, 1, 0.5f);
    // A quarter of the way from white to (1, 0, 0, 0): green and alpha are both 0.75.
    data->FindAnimation("fade")->Apply(sk, 0.25f, false);
    // World transforms are not updated in this test, as it looks only at colours and vertex
    // counts.
    SkeletonGeometry g;
    sk.BuildGeometry(g);
    ASSERT_EQ(g.colors.size(), 7u);
    EXPECT_NEAR(g.colors[0].g, 0.75f, 1e-5f);
    EXPECT_NEAR(g.colors[0].a, 0.375f, 1e-5f);  // slot alpha 0.75 * tint 0.5
    EXPECT_NEAR(g.colors[4].a, 0.5f, 1e-5f);    // other slot: tint only
    data->FindAnimation("fade")->Apply(sk, 0.6f, false);
    // The same geometry object is filled again; the count of 3 shows that the old vertices are
    // replaced, not appended to.
    sk.BuildGeometry(g);
    EXPECT_EQ(g.positions.size(), 3u);  // the arm's box is hidden from 0.5 s
    // The setup pose brings back the attachment that the animation had cleared, so the box's four
    // vertices return.
    sk.SetToSetupPose();
    sk.BuildGeometry(g);
    EXPECT_EQ(g.positions.size(), 7u);
}

TEST(SkeletonLoad, BadDataGivesOneErrorNamingFileAndEntry) {
    // A valid bone list, so that parsing gets as far as the flaw in the later section.
    const std::string bones = R"("bones": [ { "name": "root" } ])";
    struct Case {
        std::string json;
        std::string fragment;
    };
    // Each document has one flaw, and the fragment pins where it is reported. Three vertices allow
    // indices 0 to 2, for example, so the 3 in the triangle list is named by its place in that
    // list, [2].
    const Case cases[] = {
        {"{ \"bones\": [ ", "not valid JSON"},
        {R"({ "bones": [ { "name": "root" }, { "name": "a", "parent": "nope" } ] })",
         "bones[1].parent: unknown bone \"nope\""},
        {R"({ "bones": [ { "name": "root", "x": "3" } ] })", "bones[0].x: expected a number"},
        {"{" + bones + R"(, "slots": [ { "name": "s", "bone": "arm" } ] })", "slots[0].bone: unknown bone \"arm\""},
        {"{" + bones + R"(, "slots": [ { "name": "s", "bone": "root", "attachments": { "m": { "type": "mesh",
            "vertices": [ {"pos":[0,0],"uv":[0,0]}, {"pos":[1,0],"uv":[0,0]}, {"pos":[0,1],"uv":[0,0]} ],
            "triangles": [0, 1, 3] } } } ] })",
         "slots[0].attachments.m.triangles[2]: vertex index out of range"},
        {"{" + bones + R"(, "animations": { "a": { "bones": { "leg": { "rotate": [ { "angle": 1 } ] } } } } })",
         "animations.a.bones.leg: unknown bone \"leg\""},
        {"{" + bones +
             R"(, "animations": { "a": { "bones": { "root": { "rotate": [ { "time": 1 }, { "time": 0 } ] } } } } })",
         "animations.a.bones.root.rotate[1].time: key times must not go back"},
        {R"({ "slots": [] })", "missing \"bones\""},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the line count from adding up across cases.
        LogCapture cap;
        EXPECT_FALSE(SkeletonData::Parse(c.json, "bad.skeleton.json")) << c.fragment;
        // Fatal on purpose, because lines()[0] is read next.
        ASSERT_EQ(cap.lines().size(), 1u) << c.fragment;
        EXPECT_EQ(cap.lines()[0].level, LogLevel::Error);
        EXPECT_TRUE(cap.Contains("bad.skeleton.json")) << cap.lines()[0].text;
        EXPECT_TRUE(cap.Contains(c.fragment)) << cap.lines()[0].text;
    }
    LogCapture cap;
    EXPECT_FALSE(SkeletonData::Load("/nonexistent/dir/x.skeleton.json"));
    EXPECT_TRUE(cap.Contains("/nonexistent/dir/x.skeleton.json"));
}

TEST(SpriteSkinMath, BlendsBoneMotionByWeight) {
    // Bone 1 turned 90 degrees about the origin; bone 0 stays put.
    const std::vector<Mat4> skin = {Mat4(1), TRS(Vec3(0), QuatFromEuler({0, 0, 90}), Vec3(1))};
    // Three entries for four bind positions: the last vertex has no weights at all.
    std::vector<BoneWeights> w(3);
    w[0].count = 1;  // bone 0 only
    w[1].count = 1;
    w[1].bone[0] = 1;
    w[1].weight[0] = 1;
    w[2].count = 2;
    w[2].bone = {0, 1, 0, 0};
    w[2].weight = {0.5f, 0.5f, 0, 0};
    w[0].weight[0] = 1;
    // The first three start at the same point, so their results differ by weights alone.
    const std::vector<Vec3> bind = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {5, 5, 0}};
    std::vector<Vec3> pos;
    std::vector<Vec4> tan;
    SkinVertices(bind, w, skin, pos, tan);
    ASSERT_EQ(pos.size(), 4u);
    ExpectNear(pos[0], {1, 0}, "bone 0");
    ExpectNear(pos[1], {0, 1}, "bone 1");
    // A linear blend of (1, 0) and (0, 1), so the point lies inside the circle that a true
    // 45-degree turn would follow.
    ExpectNear(pos[2], {0.5f, 0.5f}, "half and half");
    ExpectNear(pos[3], {5, 5}, "no weights: bind position");
    // The tangent turns with its bone, from the x axis to the y axis.
    EXPECT_NEAR(tan[1].y, 1, 1e-5f);
    // Averaging two perpendicular unit tangents gives a length of about 0.71, so this holds only
    // if the blend is normalised.
    EXPECT_NEAR(glm::length(Vec3(tan[2])), 1, 1e-5f);
}

TEST(SpriteSkinLoad, BadDataNamesFileAndEntry) {
    struct Case {
        const char* json;
        const char* fragment;
    };
    // A weight is a pair of bone index and amount. With one bone only index 0 is valid, and a
    // vertex takes at most four pairs. The grid counts cells, so 1 x 1 has 2 x 2 = 4 corners to
    // weight.
    const Case cases[] = {
        {R"({ "bones": ["a"], "weights": [ [[1, 1]] ] })", "weights[0][0][0]: bone index out of range"},
        {R"({ "bones": ["a"], "weights": [ [[0, 1], [0, 1], [0, 1], [0, 1], [0, 1]] ] })",
         "weights[0]: expected one to four"},
        {R"({ "bones": ["a"], "grid": [1, 1], "weights": [ [[0, 1]] ] })", "the grid has 4 vertices but 1 weights"},
        {R"({ "bones": "a", "weights": [] })", "bones: expected an array"},
    };
    for (const Case& c : cases) {
        LogCapture cap;
        EXPECT_FALSE(SpriteSkinData::Parse(c.json, "bad.skin.json")) << c.fragment;
        // One flaw must give one message, not a chain of follow-on errors.
        ASSERT_EQ(cap.lines().size(), 1u) << c.fragment;
        EXPECT_TRUE(cap.Contains("bad.skin.json")) << cap.lines()[0].text;
        EXPECT_TRUE(cap.Contains(c.fragment)) << cap.lines()[0].text;
    }
}

}  // namespace
}  // namespace eng
