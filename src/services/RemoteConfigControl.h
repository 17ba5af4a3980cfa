// RemoteConfigControl: four integer switches of the second ad manager, fetched by a
// component of its own where a scene holds one.
//
//     RemoteConfigControl* c = RemoteConfigControl::Instance();
//     int seconds = c ? c->ads_interval : 20;
//
// It checks the services on its first frame, then loads its cache, registers defaults
// and fetches; OnFetchDone runs once the fetch has ended, however it ended.
// Its cache of "ads_interval" is an int kept under "ads_interval:int", beside the float
// RemoteConfig keeps under "ads_interval", so neither reader wipes the other's value.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "sdk/core/Dependencies.h"
#include "sdk/remote_config/RemoteConfigService.h"

namespace scr {

class RemoteConfigControl : public eng::Component {
public:
    std::function<void()> OnFetchDone;
    bool isDataFetched = false;
    int fullads_enable = 1;
    int banner_enable = 1;
    int startapp_enable = 1;
    int ads_interval = 20;
    bool isServiceInitialized = false;
    sdk::DependencyStatus dependencyStatus = sdk::DependencyStatus::UnavailableOther;

    // The component created last in the session (kept in the game context), or null.
    static RemoteConfigControl* Instance();
    static constexpr const char* kIntervalKey = "ads_interval:int";

    void InitializeService();
    void LoadData();
    void FetchDataAsync();
    void FetchComplete(sdk::remote_config::TaskStatus task);
    void RefrectProperties();
    void SaveData();

    void Awake() override;
    void Start() override;
    void Reflect(eng::FieldVisitor& f) override;
};

}  // namespace scr
