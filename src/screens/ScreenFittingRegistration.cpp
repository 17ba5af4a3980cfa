/*
 * Registers three component types under the names templates give as their type, so that the
 * template reader can create them.
 */
#include "screens/ScreenFittingRegistration.h"

#include "engine/content/ComponentRegistry.h"
#include "screens/AvoidSafeArea.h"
#include "screens/CameraSetup.h"
#include "screens/ImageFitScreen.h"

namespace scr {

void RegisterScreenFittingComponents() {
    eng::ComponentRegistry::Register<CameraSetup>("CameraSetup");
    eng::ComponentRegistry::Register<AvoidSafeArea>("AvoidSafeArea");
    eng::ComponentRegistry::Register<ImageFitScreen>("ImageFitScreen");
}

}  // namespace scr
