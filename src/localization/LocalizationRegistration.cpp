/*
 * Lets templates create the localization components by name and gives the asset system a loader
 * for text assets.
 */
#include "localization/LocalizationRegistration.h"

#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/TextAsset.h"
#include "localization/LocalizeManager.h"
#include "localization/TextLocalize.h"

namespace scr {

void RegisterLocalizationComponents() {
    eng::ComponentRegistry::Register<LocalizeManager>("LocalizeManager");
    eng::ComponentRegistry::Register<TextLocalize>("TextLocalize");
    // A loader that is already registered for text assets stays in place.
    if (!eng::Assets::HasLoader(std::type_index(typeid(eng::TextAsset))))
        eng::Assets::RegisterLoader<eng::TextAsset>(
            [](const std::string& file, std::string& err) { return eng::TextAsset::Load(file, &err); });
}

}  // namespace scr
