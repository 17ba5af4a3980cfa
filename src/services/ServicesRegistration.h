// Registers the service components with the template registry and installs the
// main-loop queue drain. Called once from the app's module registration.
#pragma once

namespace scr {
void RegisterServiceComponents();
}
