#include "services/AppEventTracker.h"

#include "engine/core/Log.h"

namespace scr {

// Until the tracker lands, events only reach the log.
namespace {
template <class... A>
void Note(const A&... a) {
    eng::Log::Info("analytics: ", a...);
}
}  // namespace

void AppEventTracker::PushEvent_Force_Ads(std::string position, int level, bool succeeded) {
    Note("ad_status _force_ads ", position, " ", level, succeeded ? " _succeed" : " _fail");
}
void AppEventTracker::PushEvent_Rewarded_Ads(std::string position, bool succeeded) {
    Note("ad_status _ads_reward ", position, succeeded ? " _succeed" : " _fail");
}
void AppEventTracker::PushEvent_Level(int level, float duration, bool useHint, bool start) {
    Note("level_status ", start ? "_start " : "_finish ", level, " ", duration, useHint ? " hint" : "");
}
void AppEventTracker::PushEvent_Rate(int level, int star) { Note("rate ", star, " ", level); }
void AppEventTracker::PushEventProperty(int value) { Note("unlock_level ", value); }
void AppEventTracker::PushEvent_WinLevel50() { Note("Feature_PassedLevel50"); }
void AppEventTracker::PushEvent_WinLevel100() { Note("Feature_PassedLevel100"); }
void AppEventTracker::PushEvent_WinLevel150() { Note("Feature_PassedLevel150"); }
void AppEventTracker::PushEvent_5Hints() { Note("Feature_RewardedHint5"); }
void AppEventTracker::PushEvent_7RewardedAds() { Note("Feature_7RewardedAds"); }
void AppEventTracker::PushEvent_ActiveDay3rd() { Note("Feature_RRD3"); }
void AppEventTracker::PushEvent_FullAds_Session(int session, int adsCount) {
    Note("session", session, "_fullads_", adsCount);
}
void AppEventTracker::PushEvent_FullAds_DayActive(int day, int adsCount) { Note("day", day, "_fullads_", adsCount); }
void AppEventTracker::PushEvent_RewardedAds_Session(int session, int adsCount) {
    Note("session", session, "_rewardads_", adsCount);
}
void AppEventTracker::PushEvent_RewardedAds_DayActive(int day, int adsCount) {
    Note("day", day, "_rewardads_", adsCount);
}

}  // namespace scr
