#include "services/ServicesRegistration.h"

#include "engine/content/ComponentRegistry.h"
#include "services/AdvertiseManager.h"
#include "services/CallBackMainThreadBack.h"

namespace scr {

void RegisterServiceComponents() {
    eng::ComponentRegistry::Register<AdvertiseManager>("AdvertiseManager");
    CallBackMainThreadBack::InstallFrameHook();
}

}  // namespace scr
