// Registers the localization components and the text-asset loader with the template
// reader. Call once at start-up.
#pragma once

namespace scr {
void RegisterLocalizationComponents();
}
