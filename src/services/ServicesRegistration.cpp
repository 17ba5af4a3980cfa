/*
 * Ties the type names used in templates to the service component classes, then hooks up the queue
 * they depend on.
 */
#include "services/ServicesRegistration.h"

#include "engine/content/ComponentRegistry.h"
#include "services/AdsManager.h"
#include "services/AdvertiseManager.h"
#include "services/CallBackMainThreadBack.h"
#include "services/NotificationController.h"
#include "services/RemoteConfigControl.h"
#include "services/TrackerController.h"

namespace scr {

void RegisterServiceComponents() {
    eng::ComponentRegistry::Register<AdvertiseManager>("AdvertiseManager");
    eng::ComponentRegistry::Register<TrackerController>("TrackerController");
    eng::ComponentRegistry::Register<RemoteConfigControl>("RemoteConfigControl");
    eng::ComponentRegistry::Register<NotificationController>("NotificationController");
    eng::ComponentRegistry::Register<AdsManager>("AdsManager");
    // Dependency and fetch answers wait in this queue; without the drain, OnDependencyStatus and
    // FetchComplete would not be reached.
    CallBackMainThreadBack::InstallFrameHook();
}

}  // namespace scr
