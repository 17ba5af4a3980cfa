/*
 * Builds one drawing demo scene and keeps it moving. BuildGfxDemo starts the engine modules,
 * creates a root object with a GfxDemo component, and has the local helpers hang the camera,
 * picture, flag, flower and confetti below it. The helpers store in the component the pieces
 * needed later. From then on Update counts game time down and calls Cheer, which reads those
 * stored pieces and skips any that did not get built. PaintSoftDisc stands apart: it draws into
 * whichever mask it is given.
 */
#include "demo/GfxDemo.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Gfx.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Sprite.h"
#include "engine/tween/Tween.h"

namespace scr {
namespace {

// The art is drawn for a 540 x 960 screen seeing 10 units: one art pixel is one screen
// pixel there, so nothing is resampled at the default size.
constexpr float kPixelsPerUnit = 96;
constexpr float kViewHalfHeight = 5;
constexpr int kMaskSize = 256;

// Values are sorting orders, higher in front. The cat, wrapping and frame must keep this order,
// since the mask opens the wrapping onto what lies behind it.
enum Order { kBackdrop = 0, kPicture = 10, kCover = 11, kFrame = 12, kPole = 20, kFlag = 21, kCake = 30, kFlower = 31 };

// The parent must not be null: it supplies both the scene and the transform. The position is local
// to that parent.
eng::GameObject* Child(const char* name, eng::GameObject* parent, eng::Vec3 position) {
    auto* go = eng::GameObject::Create(name, parent->scene());
    go->transform().SetParent(&parent->transform(), false);
    go->transform().SetLocalPosition(position);
    return go;
}

// A sprite of a whole demo picture, or a renderer with no sprite when the art is missing
// (the asset layer has logged it).
eng::SpriteRenderer* Picture(eng::GameObject* go, const std::string& art, int order, eng::Vec2 pivot = {0.5f, 0.5f}) {
    auto* sr = go->AddComponent<eng::SpriteRenderer>();
    sr->sortingOrder = order;
    if (auto tex = eng::Assets::Load<eng::Texture2D>(art)) {
        // The rectangle covers the whole texture, so the art's own size sets the size in the
        // scene: 192 pixels across become 192 / 96 = 2 units.
        const eng::Rect rect{0, 0, float(tex->width()), float(tex->height())};
        sr->sprite = eng::Sprite::Create(tex, rect, pivot, kPixelsPerUnit);
    }
    return sr;
}

// The erased picture: the cat beneath, the wrapping over it with a mask, a frame on top.
void BuildPicture(GfxDemo& demo, eng::GameObject* root) {
    // 225 screen pixels up: art texels land on pixel centres at 540 x 960.
    auto* holder = Child("Picture", root, {0, 2.34375f, 0});
    demo.picture = Picture(Child("Cat", holder, {0, 0, 0}), "art/demo/cat.png", kPicture);
    eng::SpriteRenderer* cover = Picture(Child("Wrapping", holder, {0, 0, 0}), "art/demo/wrap.png", kCover);
    demo.cover = cover;
    Picture(Child("Frame", holder, {0, 0, 0}), "art/demo/frame.png", kFrame);

    demo.mask = std::make_shared<eng::RenderTexture>(kMaskSize, kMaskSize, 0, eng::TextureFormat::R8);
    demo.mask->Create();
    {
        // Red 0 leaves the wrapping whole. The clear has to come before the disc, which is blended
        // by max and could never lower leftover values. The braces end the scope, and with it this
        // use of the mask as target.
        eng::ActiveTargetScope scope(demo.mask.get());
        eng::Graphics::Clear(eng::Rgba(0, 0, 0, 1));
    }
    PaintSoftDisc(*demo.mask, GfxDemo::kEraseCentre, GfxDemo::kEraseRadius, GfxDemo::kEraseFeather);
    // Reading the block first and writing it back keeps properties the renderer already had. The
    // mask goes to the cover's block alone, so the cat and the frame are drawn unmasked.
    eng::MaterialPropertyBlock block;
    cover->GetPropertyBlock(block);
    block.SetTexture(eng::ShaderIds::MaskTex(), demo.mask);
    cover->SetPropertyBlock(block);
}

// The skinned flag from content, hung on a pole; its bones wave by tweens, each a little
// later than the one before, so a wave runs along the cloth.
void BuildFlag(eng::GameObject* root, eng::Scene& scene) {
    auto* pole = Child("Pole", root, {-2.3f, -2.35f, 0});
    pole->transform().SetLocalScale({0.85f, 0.85f, 1});
    Picture(pole, "art/demo/pole.png", kPole, {0.5f, 0});
    auto tpl = eng::Assets::Load<eng::Template>("anim/flag.template.json");
    eng::GameObject* flag = tpl ? tpl->Instantiate(nullptr, &scene) : nullptr;
    // Without the template the pole still stands, just with no flag.
    if (!flag) return;
    // The flag hangs from the root, not from the pole, so the pole's 0.85 scale does not multiply
    // into its own 0.62.
    flag->transform().SetParent(&root->transform(), false);
    flag->transform().SetLocalPosition({-2.24f, -0.7f, 0});
    flag->transform().SetLocalScale({0.62f, 0.62f, 1});
    if (auto* sr = flag->GetComponent<eng::SpriteRenderer>()) sr->sortingOrder = kFlag;
    // B0 is left out and stays still, which holds the cloth at the pole. Each path lies inside the
    // one before, so a bone also carries the turns of its ancestors.
    const char* bones[] = {"Bones/B0/B1", "Bones/B0/B1/B2", "Bones/B0/B1/B2/B3"};
    for (int i = 0; i < 3; ++i) {
        eng::Transform* bone = flag->transform().Find(bones[i]);
        if (!bone) continue;
        // Neighbours swing against each other: an S-shaped ripple rather than a bend.
        const float swing = (i % 2 ? -1.0f : 1.0f) * (7.0f + float(i));
        // The bone is posed at one extreme and the tween swings it to the other and back without
        // end. The three swings are 7, -8 and 9 degrees, delayed by 0, 0.2 and 0.4 seconds.
        bone->SetLocalEulerAngles({0, 0, -swing});
        eng::Tweens::LocalRotate(bone, {0, 0, swing}, 0.8f)
            .SetEase(eng::Ease::InOutSine)
            .SetLoops(-1, eng::LoopType::Yoyo)
            .SetDelay(0.2f * float(i));
    }
}

void BuildFlower(GfxDemo& demo, eng::GameObject* root, eng::Scene& scene) {
    auto tpl = eng::Assets::Load<eng::Template>("anim/flower.template.json");
    eng::GameObject* flower = tpl ? tpl->Instantiate(nullptr, &scene) : nullptr;
    // On this early return demo.flower stays empty, which Cheer checks for.
    if (!flower) return;
    flower->transform().SetParent(&root->transform(), false);
    flower->transform().SetLocalPosition({1.45f, -3.55f, 0});
    flower->transform().SetLocalScale({1.1f, 1.1f, 1});
    if (auto* mr = flower->GetComponent<eng::MeshRenderer>()) mr->sortingOrder = kFlower;
    demo.flower = flower->GetComponent<eng::SkeletonAnimation>();
}

eng::ParticleSystem* Emitter(eng::GameObject* parent, const char* name, eng::Vec3 at, float direction) {
    static const std::vector<eng::Rgba> kColors = {
        eng::Rgba(1.00f, 0.42f, 0.62f, 1), eng::Rgba(1.00f, 0.80f, 0.25f, 1), eng::Rgba(0.35f, 0.75f, 1.00f, 1),
        eng::Rgba(0.45f, 0.90f, 0.60f, 1), eng::Rgba(0.72f, 0.55f, 1.00f, 1), eng::Rgba(1.00f, 0.55f, 0.30f, 1)};
    auto* ps = Child(name, parent, at)->AddComponent<eng::ParticleSystem>();
    ps->burstCount = 90;
    ps->startSpeed = {7, 11};
    ps->startLifetime = {2.5f, 3.5f};
    ps->startSize = {0.10f, 0.18f};
    // Degrees, with 90 straight up: the callers pass 72 and 108, which lean 18 degrees inwards
    // from either side.
    ps->direction = direction;
    ps->coneAngle = 28;
    ps->gravityModifier = 0.55f;
    ps->drag = 0.6f;
    ps->colors = kColors;
    return ps;
}

}  // namespace

void PaintSoftDisc(eng::RenderTexture& mask, eng::Vec2 centre, float radius, float feather) {
    constexpr int kSegments = 96;
    // A feather wider than the radius would give a negative inner radius and turn the ring inside
    // out; clamped to 0, the fade simply starts at the centre.
    const float inner = std::max(0.0f, radius - feather);
    // Vertex 0 is the centre. After it come pairs, one inner vertex in white and one outer in
    // black, and interpolation between the two colours makes the soft edge.
    std::vector<eng::Vec3> pos{{centre.x, centre.y, 0}};
    std::vector<eng::Rgba> col{eng::Rgba(1)};
    for (int i = 0; i < kSegments; ++i) {
        const float a = 2.0f * 3.14159265f * float(i) / kSegments;
        const eng::Vec2 d{std::cos(a), std::sin(a)};
        pos.push_back({centre.x + d.x * inner, centre.y + d.y * inner, 0});
        col.push_back(eng::Rgba(1));
        pos.push_back({centre.x + d.x * radius, centre.y + d.y * radius, 0});
        col.push_back(eng::Rgba(0, 0, 0, 1));
    }
    std::vector<int> tris;
    for (int i = 0; i < kSegments; ++i) {
        // Segment i uses vertices 1 + 2i and 2 + 2i and those of its neighbour. The modulo closes
        // the circle: segment 95 joins 191 and 192 back to 1 and 2.
        const int in0 = 1 + 2 * i, out0 = in0 + 1;
        const int in1 = 1 + 2 * ((i + 1) % kSegments), out1 = in1 + 1;
        // One fan triangle fills the inside, two more make this segment's piece of the ring.
        tris.insert(tris.end(), {0, in0, in1, in0, out0, out1, in0, out1, in1});
    }
    eng::Mesh disc;
    disc.SetVertices(std::move(pos));
    disc.SetColors(col);
    disc.SetTriangles(tris);

    // Texture coordinates 0..1 map onto clip space -1..1 of the mask.
    eng::Material paint(eng::Shader::Find("unlit color"));
    paint.SetColor(eng::Rgba(1));
    paint.SetFloat(eng::ShaderIds::Blend(), float(eng::BlendMode::Max));
    // With an identity view-projection the model matrix below leads straight to clip space, so no
    // camera is involved.
    paint.SetMatrix(eng::ShaderIds::VPMatrix(), eng::Mat4(1));
    // Scale 2, then shift by -1: a centre at (0.5, 0.55) lands at (0, 0.1), and a radius of 0.4
    // becomes 0.8.
    const eng::Mat4 uvToClip = eng::TRS({-1, -1, 0}, eng::Quat(1, 0, 0, 0), {2, 2, 1});
    eng::ActiveTargetScope scope(&mask);
    eng::Graphics::DrawMesh(disc, uvToClip, paint);
}

void GfxDemo::Cheer() {
    if (eng::SkeletonAnimation* sa = flower.get(); sa && sa->state()) {
        sa->state()->SetAnimation(0, "win", false);
        // Idle is queued behind the win animation on the same track, so the flower returns to
        // looping once it has cheered.
        sa->state()->AddAnimation(0, "idle", true, 0);
    }
    if (confetti) confetti->Play();
}

void GfxDemo::Update() {
    untilCheer_ -= eng::Time::deltaTime;
    if (untilCheer_ > 0) return;
    // Adding the period instead of resetting to it carries the overshoot along: at -0.02 the next
    // wait is 3.98 seconds, so cheers do not drift later with the frame rate.
    untilCheer_ += kCheerEvery;
    Cheer();
}

void BuildGfxDemo(eng::Scene& scene) {
    // This must come before BuildPicture, because painting the mask looks up a built-in shader.
    eng::gfx::Init();
    eng::RegisterAnimModule();

    auto* root = eng::GameObject::Create("GfxDemo", &scene);
    auto* demo = root->AddComponent<GfxDemo>();

    auto* cam = Child("Camera", root, {0, 0, -10})->AddComponent<eng::Camera>();
    cam->orthographicSize = kViewHalfHeight;
    cam->backgroundColor = eng::Rgba(0.62f, 0.85f, 0.97f, 1);

    Picture(Child("Backdrop", root, {0, 0, 0}), "art/demo/landscape.png", kBackdrop);
    BuildPicture(*demo, root);
    BuildFlag(root, scene);
    Picture(Child("Cake", root, {-1.25f, -3.45f, 0}), "art/demo/cake.png", kCake);
    BuildFlower(*demo, root, scene);

    auto* confetti = Child("Confetti", root, {0, 0, 0})->AddComponent<eng::ParticleSystem>();
    confetti->burstCount = 0;  // only a parent: its children emit
    // Both emitters sit at y = -5.2, just under the view's lower edge at -5, so the confetti flies
    // in from off screen.
    Emitter(confetti->gameObject(), "Left", {-2.6f, -5.2f, 0}, 72);
    Emitter(confetti->gameObject(), "Right", {2.6f, -5.2f, 0}, 108);
    demo->confetti = confetti;
    // Celebrates at once instead of after the first full wait. It has to follow the lines that
    // fill in flower and confetti.
    demo->Cheer();
}

}  // namespace scr
