// Analytics event records. The first field names the event, the others are its
// parameters, sent under the field names below in this order. An enumeration at NONE or
// a string that is absent (nullopt) or reads "NONE" is left out; "" is sent as it is.
//
//     Feature_LEVEL_STATUS r;  r.action_name = LevelAction::_start;  r.level = "12";
//     Tracker::LogEvent(r);
#pragma once

#include <optional>
#include <string>

namespace scr {

enum class AdStatusEvent { NONE, ad_status };
enum class AdAction { NONE, _ads_reward, _force_ads };
enum class AdResult { NONE, _fail, _succeed };
enum class InternetState { NONE, _yes, _no };
enum class LevelStatusEvent { NONE, level_status };
enum class LevelAction { NONE, _start, _finish };
enum class HelpUsed { NONE, _yes, _no };
enum class RateEvent { NONE, rate };
enum class UserProperty { unlock_level, time_play };

const char* NameOf(AdStatusEvent v);
const char* NameOf(AdAction v);
const char* NameOf(AdResult v);
const char* NameOf(InternetState v);
const char* NameOf(LevelStatusEvent v);
const char* NameOf(LevelAction v);
const char* NameOf(HelpUsed v);
const char* NameOf(RateEvent v);
const char* NameOf(UserProperty v);

using OptText = std::optional<std::string>;

struct Feature_AD_STATUS {
    AdStatusEvent eventName = AdStatusEvent::ad_status;
    AdAction action_name = AdAction::NONE;
    OptText status_Ad_position;
    AdResult status_result = AdResult::NONE;
    InternetState status_internet = InternetState::NONE;
    OptText level_playing;
    OptText mode_play;

    template <class F>
    void Fields(F& f) const {
        f("eventName", eventName);
        f("action_name", action_name);
        f("status_Ad_position", status_Ad_position);
        f("status_result", status_result);
        f("status_internet", status_internet);
        f("level_playing", level_playing);
        f("mode_play", mode_play);
    }
};

struct Feature_LEVEL_STATUS {
    LevelStatusEvent eventName = LevelStatusEvent::level_status;
    LevelAction action_name = LevelAction::NONE;
    HelpUsed use_help = HelpUsed::NONE;
    OptText level;
    OptText duration;
    OptText mode_play;

    template <class F>
    void Fields(F& f) const {
        f("eventName", eventName);
        f("action_name", action_name);
        f("use_help", use_help);
        f("level", level);
        f("duration", duration);
        f("mode_play", mode_play);
    }
};

struct Feature_RATE {
    RateEvent eventName = RateEvent::rate;
    OptText star;
    OptText level;

    template <class F>
    void Fields(F& f) const {
        f("eventName", eventName);
        f("star", star);
        f("level", level);
    }
};

struct USER_PROPERTIES {
    UserProperty user_properties = UserProperty::unlock_level;
    OptText value;

    template <class F>
    void Fields(F& f) const {
        f("user_properties", user_properties);
        f("value", value);
    }
};

}  // namespace scr
