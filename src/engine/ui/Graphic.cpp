/*
 * Supplies what drawable UI elements share: the final draw colour and the fields visited by name,
 * with the state tint left out of those fields.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

Rgba Graphic::DrawColor(const UiDrawContext& ctx) const {
    Rgba c = color_ * tint_;
    c.a *= ctx.alpha;
    return c;
}

void Graphic::Reflect(FieldVisitor& f) {
    f.Field("color", color_);
    f.Field("raycastTarget", raycastTarget);
}

}  // namespace eng
