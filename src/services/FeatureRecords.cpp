/*
 * Gives each record enumeration its text by using the value as an index into a list of names, so
 * each list must keep the order of its enumeration.
 */
#include "services/FeatureRecords.h"

namespace scr {

namespace {
template <size_t N>
const char* Pick(const char* const (&names)[N], int v) {
    // The range is tested before indexing: an AdAction of 3 reads "NONE". The pointer returned is
    // to a string literal, so it outlives the temporary list.
    return v >= 0 && size_t(v) < N ? names[v] : "NONE";
}
}  // namespace

const char* NameOf(AdStatusEvent v) { return Pick({"NONE", "ad_status"}, int(v)); }
const char* NameOf(AdAction v) { return Pick({"NONE", "_ads_reward", "_force_ads"}, int(v)); }
const char* NameOf(AdResult v) { return Pick({"NONE", "_fail", "_succeed"}, int(v)); }
const char* NameOf(InternetState v) { return Pick({"NONE", "_yes", "_no"}, int(v)); }
const char* NameOf(LevelStatusEvent v) { return Pick({"NONE", "level_status"}, int(v)); }
const char* NameOf(LevelAction v) { return Pick({"NONE", "_start", "_finish"}, int(v)); }
const char* NameOf(HelpUsed v) { return Pick({"NONE", "_yes", "_no"}, int(v)); }
const char* NameOf(RateEvent v) { return Pick({"NONE", "rate"}, int(v)); }
const char* NameOf(UserProperty v) { return Pick({"unlock_level", "time_play"}, int(v)); }

}  // namespace scr
