// AppEventTracker: one call per game event. Everything is dropped while the tracker is
// not ready (no tracker in the scenes, or the services were not available).
//
//     AppEventTracker::PushEvent_Level(UserData::current()->level, 0, false, true);
//     AppEventTracker::PushEvent_WinLevel50();   // also goes to attribution
//
// Main loop only.
#pragma once

#include <string>

namespace scr {

struct AppEventTracker {
    // "ad_status" for an interstitial asked for on a level change.
    static void PushEvent_Force_Ads(std::string position, int level, bool succeeded);
    // "ad_status" for a rewarded ad ("hint", "unlock_eraser_popup", "unlock_eraser_reward").
    static void PushEvent_Rewarded_Ads(std::string position, bool succeeded);
    // "level_status": start (duration ignored, sent as "0") or finish.
    static void PushEvent_Level(int level, float duration, bool useHint, bool start);
    static void PushEvent_Rate(int level, int star);
    // User property "unlock_level".
    static void PushEventProperty(int value);
    static void PushEvent_WinLevel50();
    static void PushEvent_WinLevel100();
    static void PushEvent_WinLevel150();
    static void PushEvent_5Hints();
    static void PushEvent_7RewardedAds();
    static void PushEvent_ActiveDay3rd();
    static void PushEvent_FullAds_Session(int session, int adsCount);
    static void PushEvent_FullAds_DayActive(int day, int adsCount);
    static void PushEvent_RewardedAds_Session(int session, int adsCount);
    static void PushEvent_RewardedAds_DayActive(int day, int adsCount);
};

}  // namespace scr
