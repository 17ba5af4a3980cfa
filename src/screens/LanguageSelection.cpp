/*
 * Marks a language entry by tinting the Image on its own object, kSelectedColor when chosen and
 * white when not; without an Image both calls do nothing.
 */
#include "screens/LanguageSelection.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace scr {

void LanguageSelection::Select() {
    if (auto* image = gameObject()->GetComponent<eng::Image>()) image->SetColor(kSelectedColor);
}

void LanguageSelection::Deselect() {
    if (auto* image = gameObject()->GetComponent<eng::Image>()) image->SetColor(eng::Rgba{1, 1, 1, 1});
}

void LanguageSelection::Reflect(eng::FieldVisitor& f) { f.Field("language", language, LanguageTypeNames()); }

}  // namespace scr
