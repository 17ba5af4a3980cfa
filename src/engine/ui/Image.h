// Image: a sprite (or plain colour) filling its RectTransform, optionally only in part.
//
//     img->SetSprite(eng::Assets::Load<eng::Sprite>("art/bar.png"));
//     img->type = eng::Image::Type::Filled;
//     img->fillMethod = eng::Image::FillMethod::Radial360;   // or Horizontal / Vertical
//     img->fillOrigin = 2;                                      // radial: 0 bottom 1 right 2 top 3
//     left img->SetFillAmount(0.25f);                                // a quarter, clockwise from
//     the top img->SetNativeSize();                                     // size = the sprite's
//     texels
//
// Fill origins: horizontal 0 left / 1 right, vertical 0 bottom / 1 top. Radial fills sweep
// by angle in the rectangle's own 0..1 space, so 1/8 always reaches a corner.
// With no sprite the image is a rectangle of its colour. preserveAspect fits the sprite
// inside the rectangle without distortion (centred).
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/ui/Graphic.h"

namespace eng {

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    const std::shared_ptr<Sprite>& sprite() const {
        Settle();
        return sprite_;
    }
    void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    // A hidden image may get its sprite after its template is made: read ahead, it is set
    // when it arrives, or when the image first shows or is asked for it, whichever is first.
    bool AssetsOnlyDrawn() const override { return true; }
    void AssetsDeferred(std::function<void()> settle) override { settle_ = std::move(settle); }
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f) { fillAmount_ = Clamp01(f); }

    void SetNativeSize();

    // The drawn shape for a rectangle: a convex polygon in element space and its
    // coordinates 0..1 across the rectangle (empty when nothing shows).
    void Shape(const Rect& rect, std::vector<Vec2>& points, std::vector<Vec2>& unit) const;

    void Draw(const UiDrawContext& ctx) override;
    void Reflect(FieldVisitor& f) override;

private:
    std::shared_ptr<Sprite> sprite_;
    mutable std::function<void()> settle_;  // sets sprite_ now when it is still being read
    void Settle() const {
        if (settle_) std::exchange(settle_, {})();
    }
    float fillAmount_ = 1;
};

}  // namespace eng
