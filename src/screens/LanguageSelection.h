// LanguageSelection: one entry of the language dialog. Its own Image is the highlight:
// pink while it is the chosen language, white otherwise. Its button calls
// "LanguageController.SelectLanguage" with the entry's index in the dialog's list.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Types.h"
#include "localization/LanguageType.h"

namespace scr {

class LanguageSelection : public eng::Component {
public:
    static inline const eng::Rgba kSelectedColor{1, 191.0f / 255, 233.0f / 255, 1};

    LanguageType language = LanguageType::ENGLISH;

    void Select();
    void Deselect();
    void Reflect(eng::FieldVisitor& f) override;
};

}  // namespace scr
