/*
 * Sends analytics events and user properties through one component per session, held back until a
 * dependency check has passed. Awake claims the session's slot, Start loads the cached remote
 * configuration and asks for the check, and OnDependencyStatus opens the gate and starts the
 * remote configuration service. Records are flattened into two parallel string vectors, which Send
 * and SendUserProperty then read by position.
 */
#include "services/TrackerController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/system/DeviceId.h"
#include "player/UserData.h"
#include "sdk/analytics/Analytics.h"
#include "services/AppEventTracker.h"
#include "services/CallBackMainThreadBack.h"
#include "services/RemoteConfig.h"
#include "shared/GameContext.h"

namespace scr {

TrackerController* TrackerController::Instance() {
    GameContext* ctx = GameContext::TryActive();
    if (!ctx) return nullptr;
    eng::Ref<TrackerController>& _instance = ctx->Get<InstanceSlot<TrackerController>>().instance;
    if (!_instance) _instance = eng::FindObjectOfType<TrackerController>();
    return _instance.get();
}

void TrackerController::LogEvent(const std::string& name) {
    TrackerController* t = Instance();
    if (!t || !t->analyticsIsReady) return;
    sdk::analytics::Service().LogEvent(name, {});
}

void TrackerController::Awake() {
    eng::Ref<TrackerController>& _instance = GameContext::Of(*this).Get<InstanceSlot<TrackerController>>().instance;
    // Instance() may have put this same component in the slot before it woke, so a filled slot
    // alone does not mark a duplicate.
    if (_instance && _instance.get() != this) {
        eng::Destroy(gameObject());
        return;
    }
    _instance = this;
    parameterName.clear();
    parameterValue.clear();
    sdk::analytics::Service().SetUserId(eng::DeviceUniqueIdentifier());
    eng::DontDestroyOnLoad(gameObject());
}

void TrackerController::Start() {
    // Only the slot's holder goes on, so a tracker that lost in Awake does not start a second
    // check.
    if (SlotInstance<TrackerController>() != this) return;
    RemoteConfig::LoadCachedValue();
    eng::Ref<TrackerController> self = this;
    sdk::CheckAndFixDependencies([self](sdk::DependencyStatus status) {
        CallBackMainThreadBack::ExecuteInUpdate([self, status] {
            if (self) self->OnDependencyStatus(status);
        });
    });
}

void TrackerController::OnDependencyStatus(sdk::DependencyStatus status) {
    if (status != sdk::DependencyStatus::Available) {
        eng::Log::Error("Could not resolve all analytics dependencies: ", sdk::DependencyStatusName(status));
        eng::Log::Info("RemoteConfig failed");
        return;
    }
    analyticsIsReady = true;
    if (UserData::current() && UserData::current()->activeCount == 1) AppEventTracker::PushEventProperty(0);
    RemoteConfig::InitializeService();
}

// Clears the slot only if it still holds this component, so a duplicate going away leaves the live
// tracker in place.
void TrackerController::OnDestroy() { ClearSlotInstance(this); }

// Value 0 is the event's name, so parameters start at index 1: collected values "a", "5", "11" log
// event "a" with two parameters. Collector pushes to both vectors together, which keeps the
// indexes matched.
void TrackerController::Send() {
    if (parameterValue.empty()) return;
    std::vector<sdk::analytics::Parameter> params;
    for (size_t i = 1; i < parameterValue.size(); ++i) params.push_back({parameterName[i], parameterValue[i]});
    sdk::analytics::Service().LogEvent(parameterValue[0], params);
}

void TrackerController::SendUserProperty() {
    // Value 0 names the property and value 1 is its content; further values are ignored.
    if (parameterValue.size() < 2) return;
    sdk::analytics::Service().SetUserProperty(parameterValue[0], parameterValue[1]);
}

}  // namespace scr
