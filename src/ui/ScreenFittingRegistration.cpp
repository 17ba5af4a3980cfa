/*
 * Maps the names CameraSetup, AvoidSafeArea and ImageFitScreen to their component types, so that
 * templates naming them can be read into those types.
 */
#include "ui/ScreenFittingRegistration.h"

#include "engine/content/ComponentRegistry.h"
#include "ui/AvoidSafeArea.h"
#include "ui/CameraSetup.h"
#include "ui/ImageFitScreen.h"

namespace scr {

void RegisterScreenFittingComponents() {
    eng::ComponentRegistry::Register<CameraSetup>("CameraSetup");
    eng::ComponentRegistry::Register<AvoidSafeArea>("AvoidSafeArea");
    eng::ComponentRegistry::Register<ImageFitScreen>("ImageFitScreen");
}

}  // namespace scr
