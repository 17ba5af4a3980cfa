// The start-up language choice: the stored "language" when there is one, else the
// device's language (languages the game does not have, and the simplified and
// traditional Chinese that some devices report instead of plain Chinese, give English).
// The choice is stored at once, so the first start fixes it until the player changes it.
#pragma once

#include "engine/system/SystemLanguage.h"
#include "localization/LanguageType.h"

namespace scr {

class LocalizeManager;

LanguageType DefaultLanguageFor(eng::SystemLanguage system);
// Builds the manager's tables, marks it ready and switches it to the chosen language.
// A stored value outside the known languages is logged and replaced by the default.
void SetupLanguage(LocalizeManager& manager);

}  // namespace scr
