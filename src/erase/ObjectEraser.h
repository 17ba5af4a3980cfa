// ObjectEraser: erases the pixels of one sprite along a stroke, on a private writable copy
// of its texture, and judges by the share of cleared pixels whether the object is done.
//
// An object to erase (_isAccept true) is done when at least _ratio of its visible pixels
// (alpha above 0.1 in the untouched picture) were cleared; an object that must stay
// (_isAccept false) is fine while less than _ratio of them were cleared. Per stroke a
// driver calls:
//     if (ObjectEraser* e = eraser->CheckCollision(worldPoint)) e->UpdateLastPos(worldPoint);
//     e->UpdateTexture(nextWorldPoint, 12);     // every further point, brush radius in pixels
//     bool ok = e->Checkdone();                 // judges the pixels cleared since the last call
//     if (!ok) e->BackDefault();                // back to the untouched picture
// Setup happens on the first frame (Start): before it every operation does nothing.
// Hit points map to pixels through the world box of m_Collider (a BoxCollider2D, usually
// the sprite's size); the hit rectangle of CheckCollision is the sprite at 100 pixels a unit
// around _transform plus 0.26 units of margin, fixed at the first frame.
// Traps: Checkdone zeroes its counter at every call, so call it once per judgement and on
// every object of a stroke. The sprite is replaced by one over the copy (centred pivot,
// 100 pixels a unit), whatever the original pivot and scale were.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Texture.h"
#include "engine/math/Types.h"

namespace scr {

class BoxCollider2D;
class HintObject;

class ObjectEraser : public eng::Component {
public:
    bool isFirstLastPos = false;
    eng::Ref<HintObject> hintObject;

    void UpdateLastPos(eng::Vec2 cam);
    void UpdateTexture(eng::Vec2 hitPoint, int erSize);
    bool Checkdone();
    ObjectEraser* CheckCollision(eng::Vec3 mousePos);
    void BackDefault();

    // Read-only views for drivers and tools.
    bool isAccept() const { return _isAccept; }
    bool ready() const { return m_Texture != nullptr; }
    float totalPixel() const { return _totalPixel; }
    const eng::Rect& hitRect() const { return worldRect; }

    void Awake() override;
    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Vec2i PixelOf(eng::Vec2 q) const;
    void ShowCopy();

    std::shared_ptr<eng::Texture2D> m_Texture;
    std::vector<eng::Rgba> m_Colors;
    std::vector<eng::Rgba> m_ColorDefault;
    eng::Ref<eng::SpriteRenderer> spriteRend;
    eng::Ref<BoxCollider2D> m_Collider;
    eng::Rgba zeroAlpha{0, 0, 0, 0};
    int w = 0, h = 0;
    eng::Vec2i lastPos{0, 0};
    bool isErased = false;
    bool _isAccept = false;
    float _ratio = 0.8f;
    float _countPixel = 0, _countPixelFail = 0;
    float _totalPixel = 0;
    eng::Ref<eng::Transform> _transform;
    eng::Rect worldRect;
    eng::Rect spriteRect;  // the original sprite's rectangle, kept for the replacement sprites
};

}  // namespace scr
