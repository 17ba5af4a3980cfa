#include "engine/anim/SpriteSkin.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Sprite.h"

namespace eng {

namespace {

// Skins deform together after every LateUpdate, so that what anyone reads during a frame
// is the previous frame's result, whatever the component order.
std::vector<SpriteSkin*>& LiveSkins() {
    static std::vector<SpriteSkin*> skins;
    return skins;
}

void EnsureFrameHook() {
    static bool added = false;
    if (added) return;
    added = true;
    Engine::Get().AddHook(FramePhase::LateFrame, [] {
        // Copy: a skin's deformation never adds or removes skins, but stay safe.
        const std::vector<SpriteSkin*> skins = LiveSkins();
        for (SpriteSkin* s : skins) s->Deform();
    });
}

// A sprite of our own over the same texture rectangle: the shared asset is never bent.
// With a grid its geometry is (columns + 1) x (rows + 1) vertices row by row from the
// bottom-left; without one it copies the source geometry.
std::shared_ptr<Sprite> OwnSprite(const Sprite& src, Vec2i grid) {
    auto s = Sprite::Create(src.texture(), src.rect(), src.pivot(), src.pixelsPerUnit());
    if (!s) return nullptr;
    s->name = src.name;
    if (grid.x <= 0) return s->OverrideGeometry(src.vertices(), src.uv(), src.triangles()) ? s : nullptr;
    const Rect& r = src.rect();
    const Vec2 pivot = src.pivotPixels();
    const float tw = src.texture() ? static_cast<float>(src.texture()->width()) : r.width;
    const float th = src.texture() ? static_cast<float>(src.texture()->height()) : r.height;
    std::vector<Vec2> verts, uv;
    for (int row = 0; row <= grid.y; ++row)
        for (int col = 0; col <= grid.x; ++col) {
            const Vec2 px(r.width * static_cast<float>(col) / static_cast<float>(grid.x),
                          r.height * static_cast<float>(row) / static_cast<float>(grid.y));
            verts.push_back((px - pivot) / src.pixelsPerUnit());
            uv.push_back({(r.x + px.x) / tw, (r.y + px.y) / th});
        }
    std::vector<uint16_t> tris;
    const int stride = grid.x + 1;
    for (int row = 0; row < grid.y; ++row)
        for (int col = 0; col < grid.x; ++col) {
            const int i = row * stride + col;
            for (int k : {i, i + 1, i + stride + 1, i + stride + 1, i + stride, i})
                tris.push_back(static_cast<uint16_t>(k));
        }
    return s->OverrideGeometry(verts, uv, tris) ? s : nullptr;
}

}  // namespace

SpriteSkin::~SpriteSkin() { std::erase(LiveSkins(), this); }

bool SpriteSkin::Initialize() {
    triedInit_ = true;
    valid_ = false;
    const std::string who = gameObject()->name();
    auto fail = [&](const std::string& why) {
        Log::Error("SpriteSkin on ", who, skinData ? " (" + skinData->path + ")" : std::string(), ": ", why);
        return false;
    };
    if (!skinData) return fail("no skin data");
    auto* renderer = gameObject()->GetComponent<SpriteRenderer>();
    if (!renderer) return fail("no SpriteRenderer on the object");
    if (!renderer->sprite) return fail("the SpriteRenderer has no sprite");

    boneRefs_.clear();
    if (!bones.empty()) {
        for (size_t i = 0; i < bones.size(); ++i) {
            if (!bones[i]) return fail("bone " + std::to_string(i) + " is not set");
            boneRefs_.push_back(bones[i]);
        }
    } else {
        for (const std::string& path : skinData->bones) {
            Transform* t = transform().Find(path);
            if (!t) return fail("no bone object \"" + path + "\" below the object");
            boneRefs_.push_back(t);
        }
    }
    if (boneRefs_.size() < skinData->bones.size())
        return fail("the data names " + std::to_string(skinData->bones.size()) + " bones but " +
                    std::to_string(boneRefs_.size()) + " are set");

    // Bound again to our own sprite: bind to the geometry it was made from.
    const bool ours = renderer->sprite == sprites_[0] || renderer->sprite == sprites_[1];
    if (!ours || !sourceSprite_) sourceSprite_ = renderer->sprite;
    for (auto& own : sprites_) {
        own = OwnSprite(*sourceSprite_, skinData->grid);
        if (!own) return fail("cannot copy the sprite's geometry");
    }
    const std::shared_ptr<Sprite>& sprite_ = sprites_[0];
    if (sprite_->vertices().size() != skinData->weights.size())
        return fail("the sprite has " + std::to_string(sprite_->vertices().size()) + " vertices but the data gives " +
                    std::to_string(skinData->weights.size()) + " weights");
    renderer->sprite = sprite_;
    shown_ = 0;
    renderer_ = renderer;
    uv_ = sprite_->uv();
    triangles_ = sprite_->triangles();

    bind_.clear();
    for (Vec2 v : sprite_->vertices()) bind_.push_back(Vec3(v, 0));
    bindInverse_.clear();
    for (const auto& b : boneRefs_) bindInverse_.push_back(glm::inverse(BoneToLocal(*b)));
    skin_.assign(boneRefs_.size(), Mat4(1));
    SkinVertices(bind_, skinData->weights, skin_, positions_, tangents_);
    deformedFrame_ = -1;
    valid_ = true;
    return true;
}

Mat4 SpriteSkin::BoneToLocal(const Transform& bone) const {
    return transform().worldToLocalMatrix() * bone.localToWorldMatrix();
}

void SpriteSkin::Deform() {
    if (!valid_) return;
    for (size_t i = 0; i < boneRefs_.size(); ++i)
        if (Transform* b = boneRefs_[i].get())
            skin_[i] = BoneToLocal(*b) * bindInverse_[i];  // a dead bone keeps its last pose
    SkinVertices(bind_, skinData->weights, skin_, positions_, tangents_);
    deformedFrame_ = Time::frameCount;
    PushToRenderer();
}

void SpriteSkin::PushToRenderer() {
    // Only while the renderer still shows our sprite: someone may have swapped it.
    SpriteRenderer* r = renderer_.get();
    if (!r || r->sprite != sprites_[static_cast<size_t>(shown_)]) return;
    flat_.resize(positions_.size());
    for (size_t i = 0; i < positions_.size(); ++i) flat_[i] = Vec2(positions_[i]);
    // The renderer rebuilds its mesh when its sprite object changes, so the bent
    // geometry goes into the other copy and that one is shown.
    shown_ = 1 - shown_;
    sprites_[static_cast<size_t>(shown_)]->OverrideGeometry(flat_, uv_, triangles_);
    r->sprite = sprites_[static_cast<size_t>(shown_)];
}

void SpriteSkin::Awake() {
    if (skinData && !triedInit_) Initialize();
}

void SpriteSkin::OnEnable() {
    EnsureFrameHook();
    if (std::find(LiveSkins().begin(), LiveSkins().end(), this) == LiveSkins().end()) LiveSkins().push_back(this);
}

void SpriteSkin::OnDisable() { std::erase(LiveSkins(), this); }

void SpriteSkin::OnDestroy() { std::erase(LiveSkins(), this); }

void SpriteSkin::Reflect(FieldVisitor& f) {
    f.Field("skinData", skinData);
    f.Field("bones", bones);
}

}  // namespace eng
