/*
 * Makes the erasing components available to content under fixed names and connects the two skin
 * asset types to their LoadFile functions. It has to run before content that uses these names or
 * assets is loaded.
 */
#include "erase/EraseRegistration.h"

#include "engine/content/Assets.h"
#include "engine/content/ComponentRegistry.h"
#include "erase/EraseAutoplayer.h"
#include "erase/EraseSandbox.h"
#include "erase/ErasingController.h"
#include "erase/PointCollection.h"

namespace scr {

void RegisterEraseComponents() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<PointCollection>("PointCollection");
    ComponentRegistry::Register<PointDetectManager>("PointDetectManager");
    ComponentRegistry::Register<EraseBrushController>("EraseBrushController");
    ComponentRegistry::Register<ErasingController>("ErasingController");
    ComponentRegistry::Register<SpriteRendererMask>("SpriteRendererMask");
    ComponentRegistry::Register<SkeletonAnimationMask>("SkeletonAnimationMask");
    ComponentRegistry::Register<SpriteSkinMask>("SpriteSkinMask");
    ComponentRegistry::Register<RenderTextureCache>("RenderTextureCache");
    ComponentRegistry::Register<EraseAutoplayer>("EraseAutoplayer");
    ComponentRegistry::Register<EraseSandbox>("EraseSandbox");
    // Loading a pool loads each listed skin through eng::Assets in turn, so a pool needs this
    // loader as well as its own. Both report failure as a null pointer with the reason in err.
    eng::Assets::RegisterLoader<EraserProperty>(
        [](const std::string& file, std::string& err) { return EraserProperty::LoadFile(file, err); });
    eng::Assets::RegisterLoader<EraserPropertyPool>(
        [](const std::string& file, std::string& err) { return EraserPropertyPool::LoadFile(file, err); });
}

}  // namespace scr
