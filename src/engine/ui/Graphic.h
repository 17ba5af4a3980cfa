// Graphic: the base of UI elements that draw (Image, Text) and catch the pointer.
//
// A graphic needs a RectTransform on its object (add it first) and a Canvas above it.
// color() is the designer's colour; a Button's state tint multiplies it separately, so
// fades of the colour and press tints never fight. raycastTarget = false lets the pointer
// through to what lies below.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Types.h"

namespace eng {

class RenderTexture;
class RectTransform;

// Where and how a graphic draws this frame.
struct UiDrawContext {
    RenderTexture* target = nullptr;
    Mat4 toPixels{1};         // element space → target pixels (origin lower left)
    Rect rect;                // the element's rectangle in element space
    float alpha = 1;          // product of the groups above
    float pixelsPerUnit = 1;  // the canvas' scale factor
    // Set under a RectMask: only target pixels inside `clip` may change.
    bool clipped = false;
    Rect clip;
};

class Graphic : public Component {
public:
    Rgba color() const { return color_; }
    void SetColor(const Rgba& c) { color_ = c; }
    bool raycastTarget = true;

    // Colour multiplier of a control's state (pressed, disabled); white when none.
    Rgba tint() const { return tint_; }
    void SetTint(const Rgba& t) { tint_ = t; }

    RectTransform* rectTransform() const;
    virtual void Draw(const UiDrawContext& ctx) = 0;
    // Does a point of element space hit this graphic? The rectangle by default.
    virtual bool HitTest(Vec2 local, const Rect& rect) const { return rect.Contains(local); }

    void Reflect(FieldVisitor& f) override;

protected:
    // The colour to draw with: colour * tint, alpha times the groups'.
    Rgba DrawColor(const UiDrawContext& ctx) const;

private:
    Rgba color_{1, 1, 1, 1};
    Rgba tint_{1, 1, 1, 1};
};

}  // namespace eng
