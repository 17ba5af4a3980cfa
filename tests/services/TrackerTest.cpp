/*
 * Checks what reaches analytics and attribution when game code reports an event. The static calls
 * of AppEventTracker go by way of the tracker in the scene, which passes them on once the
 * dependency answer has arrived on the main loop; the fixture's recorders keep what comes out.
 * Most tests begin with ReadyTracker(), which steps the tracker through its first frames and
 * clears the records, so they see their own events only. Tests that look at the time before
 * readiness build the tracker by hand. Overrides and the pinned dependency status have to be set
 * before the tracker starts where they are to affect its start-up.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ServicesFixture.h"
#include "engine/core/Log.h"
#include "engine/system/DeviceId.h"
#include "services/AppEventTracker.h"
#include "shared/GameContext.h"

using namespace scr;
using P = sdk::analytics::Parameter;

namespace {
class TrackerTest : public ServicesFixture {};
}  // namespace

TEST_F(TrackerTest, EventsBeforeReadinessAreDroppedAndTheFirstRunSetsUnlockLevelZero) {
    // With the count at 1 the tracker sends unlock_level=0 on becoming ready, ahead of any pushed
    // event.
    UserData::current()->activeCount = 1;
    AppEventTracker::PushEvent_Level(3, 0, false, true);  // no tracker at all
    auto* t = eng::GameObject::Create("Tracker")->AddComponent<TrackerController>();
    AppEventTracker::PushEvent_Level(3, 0, false, true);  // not started yet
    EXPECT_FALSE(Tracker::IsReady());
    // Two frames, as in ReadyTracker(): one for the tracker's start and one for the dependency
    // answer. The helper itself is not used because it would clear the unlock_level record checked
    // below.
    Step();
    Step();
    EXPECT_TRUE(t->analyticsIsReady);
    AppEventTracker::PushEvent_Level(3, 0, false, true);
    // One level_status for three pushes: the two early ones were dropped, not queued for later.
    EXPECT_EQ(Names(), (std::vector<std::string>{"property:unlock_level=0", "level_status"}));
    EXPECT_EQ(analytics->userId, eng::DeviceUniqueIdentifier());
}

TEST_F(TrackerTest, RecordsBecomeNamedEventsWithTheirPresentFieldsInOrder) {
    ReadyTracker();
    // This flag decides mode_play: empty while it is off, "summer" once it is on. It is switched
    // halfway so that both show up in the records.
    scr::GameContext::Active().Get<scr::AppTempData>().level_event_summer = false;
    AppEventTracker::PushEvent_Rewarded_Ads("hint", true);
    AppEventTracker::PushEvent_Level(7, 0, false, true);
    AppEventTracker::PushEvent_Level(7, 12.25f, true, false);
    scr::GameContext::Active().Get<scr::AppTempData>().level_event_summer = true;
    // Ad events carry the connection state of the moment they are pushed, so the first says "_yes"
    // and the later one "_no".
    eng::Application::SetInternetReachableOverride(false);
    AppEventTracker::PushEvent_Force_Ads("select", 9, false);
    AppEventTracker::PushEvent_Rate(10, 4);
    AppEventTracker::PushEventProperty(11);

    const auto& r = analytics->records;
    // Fatal, since the checks below index all six records.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].name, "ad_status");
    // Comparing whole vectors pins the order of the fields and shows that none is extra. An empty
    // mode_play is still sent as a field, unlike the text "NONE".
    EXPECT_EQ(r[0].parameters, (std::vector<P>{{"action_name", "_ads_reward"},
                                               {"status_Ad_position", "hint"},
                                               {"status_result", "_succeed"},
                                               {"status_internet", "_yes"},
                                               {"mode_play", ""}}));
    EXPECT_EQ(r[1].name, "level_status");
    // The start event has no use_help field, while the finish event below does. Durations are
    // written without padding: 0 as "0" and 12.25 as "12.25".
    EXPECT_EQ(r[1].parameters,
              (std::vector<P>{{"action_name", "_start"}, {"level", "7"}, {"duration", "0"}, {"mode_play", ""}}));
    EXPECT_EQ(r[2].parameters, (std::vector<P>{{"action_name", "_finish"},
                                               {"use_help", "_yes"},
                                               {"level", "7"},
                                               {"duration", "12.25"},
                                               {"mode_play", ""}}));
    EXPECT_EQ(r[3].parameters, (std::vector<P>{{"action_name", "_force_ads"},
                                               {"status_Ad_position", "select"},
                                               {"status_result", "_fail"},
                                               {"status_internet", "_no"},
                                               {"level_playing", "9"},
                                               {"mode_play", "summer"}}));
    EXPECT_EQ(r[4].name, "rate");
    // The call takes the level first and the stars second, but the event lists star before level.
    EXPECT_EQ(r[4].parameters, (std::vector<P>{{"star", "4"}, {"level", "10"}}));
    EXPECT_EQ(r[5].kind, "user_property");
    EXPECT_EQ(r[5].name, "unlock_level");
    EXPECT_EQ(r[5].parameters[0].value, "11");
}

TEST_F(TrackerTest, NoneTextIsLeftOutLikeAnAbsentField) {
    ReadyTracker();
    AppEventTracker::PushEvent_Rewarded_Ads("NONE", false);
    // The event itself still goes out; only the field whose text is "NONE" is missing from it.
    ASSERT_EQ(analytics->records.size(), 1u);
    for (const auto& p : analytics->records[0].parameters) EXPECT_NE(p.name, "status_Ad_position");
}

TEST_F(TrackerTest, MilestonesGoToAttributionByTokenNameAndCountersAreComposed) {
    // A milestone's call, the analytics event it has to log and the setting that holds its
    // attribution token.
    struct Milestone {
        void (*send)();
        const char* event;
        const char* token;  // its setting
    };
    const Milestone milestones[] = {
        {&AppEventTracker::PushEvent_WinLevel50, "Feature_PassedLevel50", "attribution_token_passed_level_50"},
        {&AppEventTracker::PushEvent_WinLevel100, "Feature_PassedLevel100", "attribution_token_passed_level_100"},
        {&AppEventTracker::PushEvent_WinLevel150, "Feature_PassedLevel150", "attribution_token_passed_level_150"},
        {&AppEventTracker::PushEvent_5Hints, "Feature_RewardedHint5", "attribution_token_rewarded_hint_5"},
        {&AppEventTracker::PushEvent_7RewardedAds, "Feature_7RewardedAds", "attribution_token_rewarded_ads_7"},
        {&AppEventTracker::PushEvent_ActiveDay3rd, "Feature_RRD3", "attribution_token_active_day_3"},
    };
    int k = 0;
    // Gives each milestone its own well-formed token, "ab12c0" to "ab12c5", so that a mix-up
    // between two of them would show.
    for (const Milestone& m : milestones) sdk::settings::SetOverride(m.token, "ab12c" + std::to_string(k++));
    ReadyTracker();
    std::vector<std::string> events, tokens;
    for (const Milestone& m : milestones) {
        m.send();
        events.push_back(m.event);
        tokens.push_back(m.token);
    }
    // Analytics gets the event name and attribution the setting's name, both in the order of
    // sending.
    EXPECT_EQ(Names(), events);
    EXPECT_EQ(attribution->tokenNames, tokens);
    // The second milestone, level 100, was given "ab12c1", so the token's value travels with its
    // name.
    EXPECT_EQ(attribution->tokens[1], "ab12c1");

    // A token of the wrong form is named once and never shown; the event still goes.
    sdk::settings::SetOverride("attribution_token_rewarded_ads_7", "TOOLONG1");
    // Cleared so that the checks below see only what is sent with the malformed token.
    analytics->records.clear();
    attribution->tokenNames.clear();
    eng::LogCapture cap;
    AppEventTracker::PushEvent_7RewardedAds();
    // Sent twice on purpose: both events have to go out, but the error may be logged once only.
    AppEventTracker::PushEvent_7RewardedAds();
    // The counters build their names from both arguments: 1 and 3 give "session1_fullads_3", and 1
    // and 10 below give "day1_rewardads_10".
    AppEventTracker::PushEvent_FullAds_Session(1, 3);
    AppEventTracker::PushEvent_RewardedAds_DayActive(1, 10);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Feature_7RewardedAds", "Feature_7RewardedAds", "session1_fullads_3",
                                                 "day1_rewardads_10"}));
    // Empty for two reasons: the malformed token is not sent, and the composed counters do not go
    // to attribution.
    EXPECT_TRUE(attribution->tokenNames.empty());
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains("attribution_token_rewarded_ads_7"));
    // The log names the setting but does not show its value; the next check covers the well-formed
    // tokens by their common beginning.
    EXPECT_FALSE(cap.Contains("TOOLONG1"));
    EXPECT_FALSE(cap.Contains("ab12c"));
}

TEST_F(TrackerTest, UnavailableServicesKeepEverythingOffForTheRun) {
    // Pinned before the tracker exists, because its start-up asks for the status.
    sdk::PinDependencyStatus(sdk::DependencyStatus::UnavailableMissing);
    // A well-formed token, so that the missing attribution call can be put down to the status and
    // not to a missing setting.
    sdk::settings::SetOverride("attribution_token_passed_level_100", "ab12cd");
    UserData::current()->activeCount = 1;
    eng::LogCapture cap;
    auto* t = ReadyTracker();
    EXPECT_FALSE(t->analyticsIsReady);
    EXPECT_TRUE(cap.Contains("UnavailableMissing"));
    // The remote configuration fetch is not begun either when the services are unavailable.
    EXPECT_FALSE(cap.Contains("Fetching data..."));
    AppEventTracker::PushEvent_WinLevel100();
    AppEventTracker::PushEvent_Level(1, 0, false, true);
    TrackerController::LogEvent("select_level");
    EXPECT_TRUE(analytics->records.empty());
    EXPECT_TRUE(attribution->tokenNames.empty());
}

TEST_F(TrackerTest, ASecondTrackerDestroysItself) {
    auto* first = ReadyTracker();
    auto* other = eng::GameObject::Create("Other");
    // The reference turns false once the object is destroyed, whereas the plain pointer must not
    // be used after the step.
    eng::Ref<eng::GameObject> ref = other;
    other->AddComponent<TrackerController>();
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(TrackerController::Instance(), first);
}

// The check answers on a thread of its own; the tracker takes the answer on the main loop.
TEST_F(TrackerTest, TheDependencyAnswerWaitsForTheMainLoop) {
    // Removes the status pinned by the fixture, so that the real check runs on its own thread.
    sdk::PinDependencyStatus(std::nullopt);
    auto* t = eng::GameObject::Create("Tracker")->AddComponent<TrackerController>();
    t->Start();  // its first frame's work, here without the frame
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // No frame is stepped here, so a queued answer stays queued. Readiness is watched as well, so
    // that a tracker made ready on the wrong thread ends the wait at once and fails the next
    // check.
    while (CallBackMainThreadBack::QueueEmpty() && !t->analyticsIsReady && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_FALSE(t->analyticsIsReady) << "made ready on the checking thread";
    ASSERT_FALSE(CallBackMainThreadBack::QueueEmpty());
    Step();
    EXPECT_TRUE(t->analyticsIsReady);
}
