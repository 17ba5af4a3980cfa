/*
 * Turns game events into analytics calls along three paths. Ad, level and rating events fill a
 * record and hand it to Tracker; milestones log a fixed event name and, given a usable token, also
 * go to attribution; the ad counts build the event name itself from their numbers. The last two
 * check Tracker::IsReady here before doing anything, while the record calls go straight to
 * Tracker. The set of settings already reported lives in the game context, so it lasts as long as
 * the session.
 */
#include "services/AppEventTracker.h"

#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/system/Application.h"
#include "player/UserData.h"
#include "sdk/attribution/Attribution.h"
#include "sdk/settings/ServiceSettings.h"
#include "services/TrackerController.h"
#include "shared/GameContext.h"

namespace scr {

namespace {
InternetState Internet() { return eng::Application::InternetReachable() ? InternetState::_yes : InternetState::_no; }
// Outside the summer event this is "" and not an absent value, so mode_play is still sent, as
// empty text.
std::string ModePlay() { return GameContext::Active().Get<AppTempData>().level_event_summer ? "summer" : ""; }

// Settings whose token had the wrong form, already said this session.
struct ReportedTokens {
    std::set<std::string> settings;
};

// Tokens are optional; one of the wrong form is reported once a session, never its value.
void Milestone(const std::string& eventName, const std::string& tokenSetting) {
    // Returning first keeps attribution in step with analytics: while the tracker is not ready,
    // neither gets the milestone and no token is checked.
    if (!Tracker::IsReady()) return;
    TrackerController::LogEvent(eventName);
    const auto token = sdk::settings::Get(tokenSetting);
    if (!token || token->empty()) return;
    if (!sdk::settings::HasForm(*token, sdk::settings::Form::Token)) {
        // insert().second is true only the first time a setting goes in, so a milestone reached
        // again still logs its event but adds no second error line.
        if (GameContext::Active().Get<ReportedTokens>().settings.insert(tokenSetting).second)
            eng::Log::Error("setting ", tokenSetting, " has the wrong form; that milestone is not attributed");
        return;
    }
    sdk::attribution::Service().TrackEvent(tokenSetting, *token);
}

// The numbers become part of the event name: "day", 3, "_fullads_" and 5 give "day3_fullads_5", so
// each pair of numbers is an event of its own.
void Counter(const char* head, int first, const char* middle, int count) {
    if (!Tracker::IsReady()) return;
    TrackerController::LogEvent(head + std::to_string(first) + middle + std::to_string(count));
}

std::string FloatText(float v) {
    std::ostringstream s;
    // Seven significant digits with no padding zeros: 12.5 gives "12.5" and 100 gives "100". From
    // ten million up the text turns to exponent form.
    s.precision(7);
    s << v;
    return s.str();
}
}  // namespace

void AppEventTracker::PushEvent_Force_Ads(std::string position, int level, bool succeeded) {
    Feature_AD_STATUS r;
    r.action_name = AdAction::_force_ads;
    r.status_Ad_position = std::move(position);
    r.status_result = succeeded ? AdResult::_succeed : AdResult::_fail;
    r.status_internet = Internet();
    r.level_playing = std::to_string(level);
    r.mode_play = ModePlay();
    Tracker::LogEvent(r);
}

void AppEventTracker::PushEvent_Rewarded_Ads(std::string position, bool succeeded) {
    Feature_AD_STATUS r;
    r.action_name = AdAction::_ads_reward;
    r.status_Ad_position = std::move(position);
    r.status_result = succeeded ? AdResult::_succeed : AdResult::_fail;
    r.status_internet = Internet();
    // level_playing stays absent here, so unlike a forced ad this event carries no level.
    r.mode_play = ModePlay();
    Tracker::LogEvent(r);
}

void AppEventTracker::PushEvent_Level(int level, float duration, bool useHint, bool start) {
    Feature_LEVEL_STATUS r;
    r.action_name = start ? LevelAction::_start : LevelAction::_finish;
    // On a start use_help stays at NONE and is left out; a finish says either _yes or _no.
    if (!start) r.use_help = useHint ? HelpUsed::_yes : HelpUsed::_no;
    r.level = std::to_string(level);
    r.duration = start ? "0" : FloatText(duration);
    r.mode_play = ModePlay();
    Tracker::LogEvent(r);
}

void AppEventTracker::PushEvent_Rate(int level, int star) {
    Feature_RATE r;
    r.star = std::to_string(star);
    r.level = std::to_string(level);
    Tracker::LogEvent(r);
}

void AppEventTracker::PushEventProperty(int value) {
    USER_PROPERTIES p;
    p.user_properties = UserProperty::unlock_level;
    p.value = std::to_string(value);
    Tracker::SetUserProperties(p);
}

// The caller decides when a milestone is reached: nothing here checks the level or remembers an
// earlier call, so calling twice logs the event twice.
void AppEventTracker::PushEvent_WinLevel50() {
    Milestone("Feature_PassedLevel50", "attribution_token_passed_level_50");
}
void AppEventTracker::PushEvent_WinLevel100() {
    Milestone("Feature_PassedLevel100", "attribution_token_passed_level_100");
}
void AppEventTracker::PushEvent_WinLevel150() {
    Milestone("Feature_PassedLevel150", "attribution_token_passed_level_150");
}
void AppEventTracker::PushEvent_5Hints() { Milestone("Feature_RewardedHint5", "attribution_token_rewarded_hint_5"); }
void AppEventTracker::PushEvent_7RewardedAds() {
    Milestone("Feature_7RewardedAds", "attribution_token_rewarded_ads_7");
}
void AppEventTracker::PushEvent_ActiveDay3rd() { Milestone("Feature_RRD3", "attribution_token_active_day_3"); }

void AppEventTracker::PushEvent_FullAds_Session(int session, int adsCount) {
    Counter("session", session, "_fullads_", adsCount);
}
void AppEventTracker::PushEvent_FullAds_DayActive(int day, int adsCount) { Counter("day", day, "_fullads_", adsCount); }
void AppEventTracker::PushEvent_RewardedAds_Session(int session, int adsCount) {
    Counter("session", session, "_rewardads_", adsCount);
}
void AppEventTracker::PushEvent_RewardedAds_DayActive(int day, int adsCount) {
    Counter("day", day, "_rewardads_", adsCount);
}

}  // namespace scr
