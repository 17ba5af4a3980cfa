/*
 * Keeps four integer settings in step with a remote configuration service, using PlayerPrefs as
 * the cache between runs. Start asks for the dependency check; if it passes, InitializeService
 * loads the cache, registers those values as the service's defaults and fetches. A successful
 * fetch overwrites the fields and saves them again, while a failed one leaves the cached values
 * standing. Answers from the service go through CallBackMainThreadBack before they touch the
 * fields, and a failed dependency check ends the sequence before any fetch.
 */
#include "services/RemoteConfigControl.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/persist/PlayerPrefs.h"
#include "services/CallBackMainThreadBack.h"
#include "services/FetchReport.h"
#include "services/RemoteConfig.h"
#include "shared/GameContext.h"

namespace scr {

namespace rc = sdk::remote_config;

RemoteConfigControl* RemoteConfigControl::Instance() { return SlotInstance<RemoteConfigControl>(); }

void RemoteConfigControl::Awake() { GameContext::Of(*this).Get<InstanceSlot<RemoteConfigControl>>().instance = this; }

void RemoteConfigControl::Reflect(eng::FieldVisitor& f) {
    f.Field("fullads_enable", fullads_enable);
    f.Field("banner_enable", banner_enable);
    f.Field("startapp_enable", startapp_enable);
    f.Field("ads_interval", ads_interval);
}

void RemoteConfigControl::Start() {
    // The answer can arrive after this component has gone. The Ref lets the queued lambda test for
    // that, where a bare this would dangle.
    eng::Ref<RemoteConfigControl> self = this;
    sdk::CheckAndFixDependencies([self](sdk::DependencyStatus status) {
        CallBackMainThreadBack::ExecuteInUpdate([self, status] {
            if (!self) return;
            self->dependencyStatus = status;
            if (status == sdk::DependencyStatus::Available)
                self->InitializeService();
            else
                eng::Log::Error("Could not resolve all remote config dependencies: ",
                                sdk::DependencyStatusName(status));
        });
    });
}

void RemoteConfigControl::InitializeService() {
    // Must come before SetDefaults, which takes the fields as they stand: loading later would
    // register the in-class initial values instead of the saved ones.
    LoadData();
    rc::Service().SetDefaults({{"fullads_enable", int64_t(fullads_enable)},
                               {"banner_enable", int64_t(banner_enable)},
                               {"startapp_enable", int64_t(startapp_enable)},
                               {"ads_interval", int64_t(ads_interval)}});
    eng::Log::Info("RemoteConfig configured and ready!");
    isServiceInitialized = true;
    FetchDataAsync();
}

void RemoteConfigControl::LoadData() {
    fullads_enable = eng::PlayerPrefs::GetInt("fullads_enable", 1);
    banner_enable = eng::PlayerPrefs::GetInt("banner_enable", 1);
    startapp_enable = eng::PlayerPrefs::GetInt("startapp_enable", 1);
    // With no stored value this gives 15, not the field's initial 20. A stored -5 becomes 0, and
    // anything above kMaxIntervalSeconds becomes that maximum.
    ads_interval = std::clamp(eng::PlayerPrefs::GetInt(kIntervalKey, 15), 0, int(RemoteConfig::kMaxIntervalSeconds));
}

void RemoteConfigControl::FetchDataAsync() {
    if (!rc::Service().IsConfigured()) {
        // Nothing to fetch: the cached values stand, and whoever waits carries on.
        if (OnFetchDone) OnFetchDone();
        return;
    }
    eng::Log::Info("Fetching data...");
    eng::Ref<RemoteConfigControl> self = this;
    rc::Service().FetchAsync(0, [self](rc::TaskStatus task) {
        CallBackMainThreadBack::ExecuteInUpdate([self, task] {
            if (self) self->FetchComplete(task);
        });
    });
}

void RemoteConfigControl::FetchComplete(rc::TaskStatus task) {
    if (ReportFetch(task)) {
        rc::Service().ActivateAsync();
        eng::Log::Info("Remote data loaded and ready (last fetch time ", FetchTimeText(rc::Service().Info().fetchTime),
                       ").");
        RefrectProperties();
    }
    if (OnFetchDone) OnFetchDone();
}

void RemoteConfigControl::RefrectProperties() {
    // Clamps while still in double, because converting a double outside int's range is undefined.
    // A switch value of 1.9 becomes 1 and 1e12 becomes INT_MAX; an interval of -3 becomes 0. No
    // number, NaN or infinity leaves the field as it was.
    auto read = [](const char* key, int& field, int lo, int hi) {
        const auto v = rc::Service().GetValue(key).AsDouble();
        if (v && std::isfinite(*v))
            field = int(std::clamp(std::trunc(*v), double(lo), double(hi)));
        else
            eng::Log::Warning("remote value ", key, " is not a number; keeping ", field);
    };
    read("fullads_enable", fullads_enable, INT_MIN, INT_MAX);
    read("ads_interval", ads_interval, 0, int(RemoteConfig::kMaxIntervalSeconds));
    read("banner_enable", banner_enable, INT_MIN, INT_MAX);
    read("startapp_enable", startapp_enable, INT_MIN, INT_MAX);
    SaveData();
    eng::Log::Info("OnRemoteDone ", fullads_enable, " --");
    // Set even when single keys were rejected above: it tells that a fetch was applied, not that
    // each value came from the service.
    isDataFetched = true;
}

void RemoteConfigControl::SaveData() {
    eng::PlayerPrefs::SetInt("fullads_enable", fullads_enable);
    eng::PlayerPrefs::SetInt("banner_enable", banner_enable);
    eng::PlayerPrefs::SetInt("startapp_enable", startapp_enable);
    eng::PlayerPrefs::SetInt(kIntervalKey, ads_interval);
}

}  // namespace scr
