// Registers the screen-fitting components with the template reader.
#pragma once

namespace scr {
void RegisterScreenFittingComponents();
}
