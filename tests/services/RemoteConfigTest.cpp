/*
 * Runs the remote configuration against a local HTTP server and checks the values in force, the
 * stored preferences and the log. The settings overrides have to be in place before a tracker or a
 * control enters the scene, since its first frames set the fetch going. The fetch ends on another
 * thread and its values are taken on the main loop, so the tests step frames by hand until the log
 * or a callback tells that it is over. Restart() stands for a new run of the game: what a later
 * run knows has gone through the preferences on disk. The rate string is also tested without any
 * fetch, by parsing it directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <limits>
#include <thread>

#include "ServicesFixture.h"
#include "engine/core/Log.h"
#include "sdk/remote_config/RemoteConfigService.h"
#include "services/RemoteConfigControl.h"
#include "support/HttpServer.h"

using namespace scr;

namespace {
class RemoteConfigTest : public ServicesFixture {
protected:
    // Clears the service first, while the engine, the game context and the preferences that the
    // base class takes down are still up.
    void TearDown() override {
        sdk::remote_config::SetService(nullptr);
        ServicesFixture::TearDown();
    }
    // A run whose remote document comes from `url` (none when empty); frames run until the
    // fetch has ended and its result has been handled on the main loop.
    void RunWithSource(const std::string& url, eng::LogCapture& cap) {
        sdk::settings::SetOverride("remote_config_url", url.empty() ? std::nullopt : std::optional(url));
        // The slow test case holds its reply until the run is over, so this timeout is what ends
        // that fetch. It is kept short because the test waits it out.
        sdk::settings::SetOverride("remote_config_timeout", "0.3");
        // Cleared after the overrides and before the tracker, so that a service installed for an
        // earlier run does not serve this one.
        sdk::remote_config::SetService(nullptr);
        ReadyTracker();
        // Without a source no fetch line is logged, so the loop below would wait out its whole
        // deadline and then fail.
        if (url.empty()) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The trailing space matters: it matches "Fetch completed", "Fetch failed" and "Fetch
        // encountered", the three ways a fetch ends, but not "Fetching data...", which is logged
        // while it is still under way. The capture has to exist before this call to hold the line.
        while (!cap.Contains("Fetch ") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
            // The result is handled inside a step; waiting without stepping would not bring it in.
            Step();
        }
        // A fatal failure leaves this helper but not the test that called it, so the caller's own
        // checks still run and may fail as well.
        ASSERT_TRUE(cap.Contains("Fetch ")) << "the fetch never ended";
    }
};

// A rate string, the levels it has to give, and whether lockAdsAtRateLevel is on afterwards.
struct ParseCase {
    const char* text;
    std::vector<int> levels;
    bool lock;
};
}  // namespace

TEST_F(RemoteConfigTest, LevelRateStrings) {
    // The last piece decides the lock. If it is a number the lock is on; if it is a word, empty or
    // too big for an int, it is dropped, the levels before it stay and the lock is off. So
    // "10|30|" gives 10 and 30 unlocked, and 2147483648, one above the int maximum, is dropped
    // after 1. Spaces and a sign are accepted around a number.
    const ParseCase cases[] = {
        {"10|30|70|120|180|250", {10, 30, 70, 120, 180, 250}, true},
        {"5|15|later", {5, 15}, false},
        {"", {}, false},
        {"10|30|", {10, 30}, false},
        {" +7 | -2 ", {7, -2}, true},
        {"1|2147483648", {1}, false},
    };
    for (const auto& c : cases) {
        // Starts each case from fresh values, so that levels or a lock left by the case before
        // cannot make this one pass.
        RemoteConfig::values() = {};
        RemoteConfig::values().levelRateData = c.text;
        // True even for the empty string: a bad last piece, here the only one, is not a failure.
        EXPECT_TRUE(RemoteConfig::ParseRateLevelData()) << c.text;
        EXPECT_EQ(RemoteConfig::values().rateLevels, c.levels) << c.text;
        EXPECT_EQ(RemoteConfig::values().lockAdsAtRateLevel, c.lock) << c.text;
    }
    // A bad piece before the last rejects the whole string: nothing changes.
    RemoteConfig::values() = {};
    // The 4 does not occur in the text, so finding it afterwards shows that not even the good
    // leading 5 was written.
    RemoteConfig::values().rateLevels = {4};
    RemoteConfig::values().levelRateData = "5|word|15";
    EXPECT_FALSE(RemoteConfig::ParseRateLevelData());
    EXPECT_EQ(RemoteConfig::values().rateLevels, std::vector<int>{4});
    // Still on, as in a fresh set of values: the rejected string did not touch the lock either.
    EXPECT_TRUE(RemoteConfig::values().lockAdsAtRateLevel);
}

TEST_F(RemoteConfigTest, FirstRunWithoutASourceKeepsTheBuiltInValuesQuietly) {
    eng::LogCapture cap;
    RunWithSource("", cap);
    EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, 20.0f);
    EXPECT_EQ(RemoteConfig::values().interstitialAds_StartDelay, 25.0f);
    EXPECT_EQ(RemoteConfig::values().forceAds_LevelStart, 5);
    EXPECT_EQ(RemoteConfig::values().rateLevels, (std::vector<int>{10, 30, 70, 120, 180, 250}));
    EXPECT_TRUE(RemoteConfig::values().lockAdsAtRateLevel);
    // Without the trailing space this also rules out "Fetching data...", so no fetch was even
    // begun.
    EXPECT_FALSE(cap.Contains("Fetch"));
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning) + cap.Count(eng::LogLevel::Error), 0);
}

TEST_F(RemoteConfigTest, AGoodDocumentIsAppliedClampedAndCachedForTheNextRun) {
    HttpServer server([](const HttpServer::Request&) {
        // ads_start is sent as 99 so that the check for 25 below shows the field being ignored,
        // not merely absent.
        return HttpServer::Reply{200, R"({"ads_interval": 31.5, "ads_start": 99, "ads_level": 7,
                                          "levelRateData": "5|15|later"})"};
    });
    {
        // The inner scope ends this capture before the second run opens its own.
        eng::LogCapture cap;
        RunWithSource(server.Url("/config.json"), cap);
        EXPECT_TRUE(cap.Contains("Fetch completed successfully!"));
        EXPECT_TRUE(cap.Contains("Remote data loaded and ready (last fetch time "));
        EXPECT_TRUE(cap.Contains("Force Ads Interval: 31.5"));
    }
    // at() throws when no request came in, which fails the test instead of reading past the end.
    EXPECT_EQ(server.requests().at(0).path, "/config.json");
    EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, 31.5f);
    EXPECT_EQ(RemoteConfig::values().interstitialAds_StartDelay, 25.0f);  // never read back
    EXPECT_EQ(RemoteConfig::values().forceAds_LevelStart, 7);
    EXPECT_EQ(RemoteConfig::values().rateLevels, (std::vector<int>{5, 15}));
    EXPECT_FALSE(RemoteConfig::values().lockAdsAtRateLevel);

    // Drops the context and closes the preferences, so what the next run finds must have been
    // written to disk.
    Restart();
    eng::LogCapture cap;
    // No source this time: 31.5, 7 and the two levels can come from the cache alone.
    RunWithSource("", cap);
    EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, 31.5f);
    EXPECT_EQ(RemoteConfig::values().forceAds_LevelStart, 7);
    EXPECT_EQ(RemoteConfig::values().rateLevels, (std::vector<int>{5, 15}));
    EXPECT_FALSE(RemoteConfig::values().lockAdsAtRateLevel);
}

// The store is outside input too: what cannot be a number of seconds leaves the value in force.
TEST_F(RemoteConfigTest, ADamagedCachedIntervalGivesWayToTheValueInForce) {
    // The stored number goes into both keys. The two expected values differ because the built-in
    // ones do, 20 for the interval and 25 for the start delay.
    struct Case {
        float stored, interval, startDelay;
    };
    // The accepted range is 0 to 3600 seconds. NaN and infinity are no usable numbers, -1 lies
    // below the range and 1e30 is finite but above it, so all four leave 20 and 25. The last row
    // shows that a sound 12.5 is taken from the cache for both, although a fetched document does
    // not set the start delay.
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 20, 25},
        {std::numeric_limits<float>::infinity(), 20, 25},
        {-1, 20, 25},
        {1e30f, 20, 25},
        {12.5f, 12.5f, 12.5f},
    };
    for (const Case& c : cases) {
        Restart();
        // The preferences outlive Restart(), so the previous case's entries have to be removed
        // here.
        eng::PlayerPrefs::DeleteAll();
        eng::PlayerPrefs::SetFloat("ads_interval", c.stored);
        eng::PlayerPrefs::SetFloat("ads_start", c.stored);
        eng::LogCapture cap;
        RunWithSource("", cap);
        EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, c.interval) << c.stored;
        EXPECT_EQ(RemoteConfig::values().interstitialAds_StartDelay, c.startDelay) << c.stored;
    }
}

TEST_F(RemoteConfigTest, FailedFetchesKeepTheValuesInForce) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        bool slow;
        const char* line;
    };
    // A timeout and an error status share one log line, while a reply of 200 whose body is no JSON
    // object gives another. Three of the bodies hold or begin an ads_interval of 5 or a bare 5, so
    // a value of 5 afterwards would show that a failed fetch had been applied.
    const Case cases[] = {
        {"slow past the timeout", 200, R"({"ads_interval": 5})", true, "Fetch failed for unknown reason"},
        {"server error", 500, "oops", false, "Fetch failed for unknown reason"},
        {"invalid JSON", 200, "{\"ads_interval\": 5,", false, "Fetch encountered an error."},
        {"not an object", 200, "[5]", false, "Fetch encountered an error."},
    };
    for (const auto& c : cases) {
        // Built without a handler because the handler refers to the server itself, which has to
        // exist first.
        HttpServer server(nullptr);
        server.SetHandler([&](const HttpServer::Request&) {
            // Blocks the reply until Release(), which comes after the run has ended, so this fetch
            // can end by its timeout only.
            if (c.slow) server.WaitForRelease();
            return HttpServer::Reply{c.status, c.body};
        });
        Restart();
        eng::LogCapture cap;
        RunWithSource(server.Url("/c"), cap);
        EXPECT_TRUE(cap.Contains(c.line)) << c.name;
        EXPECT_FALSE(cap.Contains("Remote data loaded")) << c.name;
        EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, 20.0f) << c.name;
        // Built-in values are not written back after a failure; a stored key would look like
        // fetched data to the next run.
        EXPECT_FALSE(eng::PlayerPrefs::HasKey("ads_interval")) << c.name;
        // Lets a handler that is still held return before the server goes out of scope.
        server.Release();
    }
}

namespace {
// How many log lines hold `fragment`.
int LinesWith(const eng::LogCapture& cap, const std::string& fragment) {
    int n = 0;
    // Each comparison adds 0 or 1, so a line that holds the fragment twice still counts once.
    for (const auto& l : cap.lines()) n += l.text.find(fragment) != std::string::npos;
    return n;
}
// Joins 1 to n with bars and no bar at the end: 3 gives "1|2|3". The last piece is therefore a
// number, and the whole string parses.
std::string ManyLevels(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += (i > 1 ? "|" : "") + std::to_string(i);
    return s;
}
// The levels that ManyLevels(n) has to parse into.
std::vector<int> OneTo(int n) {
    std::vector<int> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}
}  // namespace

TEST_F(RemoteConfigTest, WrongTypesAndAbsurdValuesAreCheckedWhereTheyEnter) {
    const std::vector<int> builtIn{10, 30, 70, 120, 180, 250};
    // A document with the values in force after it was fetched. A field that is refused leaves its
    // built-in value: 20, 5 or the six levels.
    struct Case {
        std::string body;
        float interval;
        int level;
        std::vector<int> levels;
        std::vector<std::string> warnings;  // each in exactly one line
    };
    // Numbers out of range are clamped here, not refused as they are from the cache: -5 becomes 0,
    // 1e30 becomes 3600 and 99999999999 becomes INT_MAX. "5|word|15" is rejected whole, but
    // "5,a,7" has no bar, so it is a single bad last piece: it parses and gives no levels. The
    // long string has 38894 digits and 9999 bars, hence 48893 characters. The forty nested
    // brackets make the whole document fail.
    const Case cases[] = {
        {R"({"ads_interval": "soon", "ads_level": [1], "levelRateData": {"a": 1}})",
         20,
         5,
         builtIn,
         {"ads_interval is not a number",
          R"(document's field "ads_level": expected a number, text or true/false, got [1])",
          R"(document's field "levelRateData": expected a number)"}},
        {R"({"ads_interval": "NaN"})", 20, 5, builtIn, {"ads_interval is not a number"}},
        {R"({"ads_interval": "inf"})", 20, 5, builtIn, {"ads_interval is not a number"}},
        {R"({"ads_interval": -5, "ads_level": 99999999999})", 0, INT_MAX, builtIn, {}},
        {R"({"ads_interval": 1e30, "ads_level": -3})", 3600, 0, builtIn, {}},
        {R"({"levelRateData": "5|word|15"})", 20, 5, builtIn, {R"(levelRateData "5|word|15" does not parse)"}},
        {R"({"levelRateData": "5,a,7"})", 20, 5, {}, {R"(levelRateData "5,a,7" gives no rate levels)"}},
        {R"({"levelRateData": ""})", 20, 5, {}, {R"(levelRateData "" gives no rate levels)"}},
        {R"({"levelRateData": ")" + ManyLevels(10000) + R"("})", 20, 5, OneTo(10000), {"... (48893 characters)"}},
        {R"({"deep": )" + std::string(40, '[') + std::string(40, ']') + "}",
         20,
         5,
         builtIn,
         {"fetch failed (the document is not a JSON object (line 1, column"}},
    };
    for (const auto& c : cases) {
        // Shortened because one body is nearly 49000 characters long.
        SCOPED_TRACE(c.body.substr(0, 80));
        HttpServer server([&](const HttpServer::Request&) { return HttpServer::Reply{200, c.body}; });
        Restart();
        // Starts with an empty cache, so that values cached by the case before do not pass for
        // built-in ones.
        eng::PlayerPrefs::DeleteAll();
        eng::LogCapture cap;
        RunWithSource(server.Url("/c"), cap);
        EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, c.interval);
        EXPECT_EQ(RemoteConfig::values().forceAds_LevelStart, c.level);
        EXPECT_TRUE(RemoteConfig::values().rateLevels == c.levels);
        // A rate text that gives the built-in levels is the built-in text: one that does not
        // parse is neither kept nor cached.
        if (c.levels == builtIn) {
            EXPECT_EQ(RemoteConfig::values().levelRateData, "10|30|70|120|180|250");
        }
        for (const auto& w : c.warnings) EXPECT_EQ(LinesWith(cap, w), 1) << w;
        // Remote text reaches the log shortened.
        for (const auto& l : cap.lines()) EXPECT_LT(l.text.size(), 400u) << l.text.substr(0, 120);
        // What is cached is what is in force, so the next run starts from sound values.
        EXPECT_EQ(eng::PlayerPrefs::GetString("levelRateData", RemoteConfig::values().levelRateData),
                  RemoteConfig::values().levelRateData);
    }
}

// Cached values are outside input too: one line names each one replaced, and a rate string
// without levels is told once a run, though the cache and the fetch both bring it.
TEST_F(RemoteConfigTest, DamagedCachedValuesGiveWayWithOneLineEach) {
    // store damages one preference; the other values have to stay built-in. An empty warning means
    // that no warning at all is expected.
    struct Case {
        std::function<void()> store;
        float interval, startDelay;
        int level;
        std::vector<int> levels;
        std::string warning;
    };
    // In "1|x|" the last piece is the empty one after the final bar, so x stands before the last
    // and the string does not parse. "5,a,7" parses but yields nothing, hence its different
    // message. The 7.5 is in range and has to load without a word.
    const Case cases[] = {
        {[] { eng::PlayerPrefs::SetFloat("ads_interval", -1e30f); },
         20,
         25,
         5,
         {10, 30, 70, 120, 180, 250},
         "cached value ads_interval -1e+30 is out of range (0 to 3600 seconds); 20 is used"},
        {[] { eng::PlayerPrefs::SetFloat("ads_start", 1e9f); },
         20,
         25,
         5,
         {10, 30, 70, 120, 180, 250},
         "cached value ads_start 1e+09 is out of range"},
        {[] { eng::PlayerPrefs::SetInt("ads_level", -7); },
         20,
         25,
         5,
         {10, 30, 70, 120, 180, 250},
         "cached value ads_level -7 is below 0; 5 is used"},
        {[] { eng::PlayerPrefs::SetString("levelRateData", "1|x|"); },
         20,
         25,
         5,
         {},
         R"(cached value levelRateData "1|x|" does not parse)"},
        {[] { eng::PlayerPrefs::SetString("levelRateData", "5,a,7"); },
         20,
         25,
         5,
         {},
         R"(levelRateData "5,a,7" gives no rate levels)"},
        {[] { eng::PlayerPrefs::SetFloat("ads_interval", 7.5f); }, 7.5f, 25, 5, {10, 30, 70, 120, 180, 250}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        HttpServer server([&](const HttpServer::Request&) {
            return HttpServer::Reply{200, R"({"levelRateData": "5,a,7"})"};
        });
        Restart();
        eng::PlayerPrefs::DeleteAll();
        c.store();
        // Saved and then restarted, so that the damaged value is read back from disk and not from
        // memory.
        eng::PlayerPrefs::Save();
        Restart();
        RemoteConfig::values() = {};
        eng::LogCapture cap;
        // Called directly, without a tracker or a fetch, so that the warnings counted below come
        // from loading the cache alone.
        RemoteConfig::LoadCachedValue();
        EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, c.interval);
        EXPECT_EQ(RemoteConfig::values().interstitialAds_StartDelay, c.startDelay);
        EXPECT_EQ(RemoteConfig::values().forceAds_LevelStart, c.level);
        EXPECT_EQ(RemoteConfig::values().rateLevels, c.levels);
        if (c.warning.empty()) {
            EXPECT_EQ(cap.Count(eng::LogLevel::Warning), 0);
        } else {
            // The total is checked besides the text, so a second warning with other wording fails
            // too.
            EXPECT_EQ(cap.Count(eng::LogLevel::Warning), 1);
            EXPECT_EQ(LinesWith(cap, c.warning), 1);
        }
        // Only the string without levels goes on to the fetch; the other cases end here.
        if (c.warning.find("5,a,7") == std::string::npos) continue;
        // Uses the same capture and no Restart() in between: the count below spans the cache load
        // and the fetch of one run, and has to stay at one.
        RunWithSource(server.Url("/c"), cap);  // the fetch brings the same string again
        EXPECT_EQ(LinesWith(cap, "gives no rate levels"), 1);
    }
}

// The fetch ends on the client's thread; its values are taken on the main loop's next pass.
TEST_F(RemoteConfigTest, TheFetchedDocumentIsAppliedOnTheMainLoop) {
    HttpServer server(nullptr);
    server.SetHandler([&](const HttpServer::Request&) {
        // Holds the reply, so that the frames stepped by ReadyTracker() cannot already apply it.
        server.WaitForRelease();
        return HttpServer::Reply{200, R"({"ads_interval": 31.5})"};
    });
    // Set up by hand because RunWithSource() would step frames until the values were applied,
    // hiding the moment between the fetch's end and the next pass.
    sdk::settings::SetOverride("remote_config_url", server.Url("/c"));
    sdk::remote_config::SetService(nullptr);
    ReadyTracker();  // the fetch is under way, held by the server
    server.Release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Does not step, so nothing takes the result off the queue. The loop ends when the result is
    // queued, when the value changes without a frame, which the next check reports, or at the
    // deadline.
    while (CallBackMainThreadBack::QueueEmpty() && RemoteConfig::values().interstitialAds_Interval == 20.0f &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, 20.0f) << "applied on the fetch's thread";
    // Fatal, because with an empty queue the step below would have nothing to apply.
    ASSERT_FALSE(CallBackMainThreadBack::QueueEmpty());
    Step();
    EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, 31.5f);
}

TEST_F(RemoteConfigTest, TheSecondReaderKeepsItsIntervalApartAndReportsEveryEnd) {
    struct Case {
        const char* body;
        int interval;  // after the fetch: the document's, else what was read from the cache (none: 15)
    };
    for (const Case& c :
         {Case{R"({"ads_interval": 42, "fullads_enable": 0})", 42}, Case{R"({"fullads_enable": 0})", 15}}) {
        SCOPED_TRACE(c.body);
        Restart();
        eng::PlayerPrefs::DeleteAll();
        HttpServer server([&](const HttpServer::Request&) { return HttpServer::Reply{200, c.body}; });
        eng::LogCapture cap;
        sdk::settings::SetOverride("remote_config_url", server.Url("/c"));
        sdk::remote_config::SetService(nullptr);
        // No tracker is made here; the control is the one that reads the configuration.
        auto* control = eng::GameObject::Create("rc")->AddComponent<RemoteConfigControl>();
        int done = 0;
        // Set before the first frame, so the end of the fetch cannot come before the callback is
        // there.
        control->OnFetchDone = [&] { ++done; };
        // The field's value before any frame. Once the control has read an empty cache it falls
        // back to 15, which the second document leaves in place.
        EXPECT_EQ(control->ads_interval, 20);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
            Step();
        }
        ASSERT_EQ(done, 1);
        EXPECT_TRUE(control->isDataFetched);
        EXPECT_EQ(control->ads_interval, c.interval);
        EXPECT_EQ(control->fullads_enable, 0);
        EXPECT_TRUE(cap.Contains("OnRemoteDone 0 --"));
        // Both readers have an interval, stored under different keys. Saving 33 through
        // RemoteConfig has to reach "ads_interval" and leave the control's own key at 42 or 15.
        RemoteConfig::values().interstitialAds_Interval = 33;
        RemoteConfig::SaveDefaultValue();
        EXPECT_EQ(eng::PlayerPrefs::GetInt(RemoteConfigControl::kIntervalKey), c.interval);
        EXPECT_EQ(eng::PlayerPrefs::GetFloat("ads_interval"), 33.0f);
    }
}
