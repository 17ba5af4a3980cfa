// The ad layer as the game-level tests script it: the SDK key and one ad unit set, the
// internet reachable, and a ScriptedAds service installed in place of a real one.
#pragma once

#include <memory>
#include <string>

#include "engine/system/Application.h"
#include "sdk/ads/ScriptedAds.h"
#include "sdk/settings/ServiceSettings.h"

namespace testsupport {

// `unitSetting` names the unit's setting ("ad_rewarded_unit_id", ...). The service is owned
// by the ad layer; the pointer stays good until the next SetService.
inline sdk::ads::ScriptedAds* UseScriptedAds(const char* unitSetting, const std::string& unitId) {
    sdk::settings::ClearOverrides();
    sdk::settings::SetOverride("ad_sdk_key", std::string(86, 'k'));
    sdk::settings::SetOverride(unitSetting, unitId);
    eng::Application::SetInternetReachableOverride(true);
    auto service = std::make_unique<sdk::ads::ScriptedAds>();
    sdk::ads::ScriptedAds* ads = service.get();
    sdk::ads::SetService(std::move(service));
    return ads;
}

}  // namespace testsupport
