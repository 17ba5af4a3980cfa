/*
 * Ties the type string a template gives to the component class behind it; the strings are what
 * content refers to, so changing one here breaks every template that still uses the old string.
 */
#include "erase/PixelEraserRegistration.h"

#include "engine/content/ComponentRegistry.h"
#include "erase/BoxCollider2D.h"
#include "erase/HintObject.h"
#include "erase/LevelControl.h"
#include "erase/ObjectEraser.h"
#include "erase/PixelEraserDriver.h"

namespace scr {

void RegisterPixelEraserComponents() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
    ComponentRegistry::Register<ObjectEraser>("ObjectEraser");
    ComponentRegistry::Register<LevelControl>("LevelControl");
    ComponentRegistry::Register<HintObject>("HintObject");
    ComponentRegistry::Register<PixelEraserDriver>("PixelEraserDriver");
}

}  // namespace scr
