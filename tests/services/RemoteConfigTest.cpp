#include <gtest/gtest.h>

#include <chrono>
#include <climits>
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
    void TearDown() override {
        sdk::remote_config::SetService(nullptr);
        ServicesFixture::TearDown();
    }
    // A run whose remote document comes from `url` (none when empty); frames run until the
    // fetch has ended and its result has been handled on the main loop.
    void RunWithSource(const std::string& url, eng::LogCapture& cap) {
        sdk::settings::SetOverride("remote_config_url",
                                   url.empty() ? std::nullopt : std::optional(url));
        sdk::settings::SetOverride("remote_config_timeout", "0.3");
        sdk::remote_config::SetService(nullptr);
        ReadyTracker();
        if (url.empty()) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!cap.Contains("Fetch ") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
            Step();
        }
        ASSERT_TRUE(cap.Contains("Fetch ")) << "the fetch never ended";
    }
};

struct ParseCase {
    const char* text;
    std::vector<int> levels;
    bool lock;
};
}  // namespace

TEST_F(RemoteConfigTest, LevelRateStrings) {
    const ParseCase cases[] = {
        {"10|30|70|120|180|250", {10, 30, 70, 120, 180, 250}, true},
        {"5|15|later", {5, 15}, false},
        {"", {}, false},
        {"10|30|", {10, 30}, false},
        {" +7 | -2 ", {7, -2}, true},
        {"1|2147483648", {1}, false},
    };
    for (const auto& c : cases) {
        RemoteConfig::values() = {};
        RemoteConfig::values().levelRateData = c.text;
        EXPECT_TRUE(RemoteConfig::ParseRateLevelData()) << c.text;
        EXPECT_EQ(RemoteConfig::values().rateLevels, c.levels) << c.text;
        EXPECT_EQ(RemoteConfig::values().lockAdsAtRateLevel, c.lock) << c.text;
    }
    // A bad piece before the last rejects the whole string: nothing changes.
    RemoteConfig::values() = {};
    RemoteConfig::values().rateLevels = {4};
    RemoteConfig::values().levelRateData = "5|word|15";
    EXPECT_FALSE(RemoteConfig::ParseRateLevelData());
    EXPECT_EQ(RemoteConfig::values().rateLevels, std::vector<int>{4});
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
    EXPECT_FALSE(cap.Contains("Fetch"));
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning) + cap.Count(eng::LogLevel::Error), 0);
}

TEST_F(RemoteConfigTest, AGoodDocumentIsAppliedClampedAndCachedForTheNextRun) {
    HttpServer server([](const HttpServer::Request&) {
        return HttpServer::Reply{200, R"({"ads_interval": 31.5, "ads_start": 99, "ads_level": 7,
                                          "levelRateData": "5|15|later"})"};
    });
    {
        eng::LogCapture cap;
        RunWithSource(server.Url("/config.json"), cap);
        EXPECT_TRUE(cap.Contains("Fetch completed successfully!"));
        EXPECT_TRUE(cap.Contains("Remote data loaded and ready (last fetch time "));
        EXPECT_TRUE(cap.Contains("Force Ads Interval: 31.5"));
    }
    EXPECT_EQ(server.requests().at(0).path, "/config.json");
    EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, 31.5f);
    EXPECT_EQ(RemoteConfig::values().interstitialAds_StartDelay, 25.0f);  // never read back
    EXPECT_EQ(RemoteConfig::values().forceAds_LevelStart, 7);
    EXPECT_EQ(RemoteConfig::values().rateLevels, (std::vector<int>{5, 15}));
    EXPECT_FALSE(RemoteConfig::values().lockAdsAtRateLevel);

    Restart();
    eng::LogCapture cap;
    RunWithSource("", cap);
    EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, 31.5f);
    EXPECT_EQ(RemoteConfig::values().forceAds_LevelStart, 7);
    EXPECT_EQ(RemoteConfig::values().rateLevels, (std::vector<int>{5, 15}));
    EXPECT_FALSE(RemoteConfig::values().lockAdsAtRateLevel);
}

// The store is outside input too: what cannot be a number of seconds leaves the value in force.
TEST_F(RemoteConfigTest, ADamagedCachedIntervalGivesWayToTheValueInForce) {
    struct Case {
        float stored, interval, startDelay;
    };
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 20, 25},
        {std::numeric_limits<float>::infinity(), 20, 25},
        {-1, 20, 25},
        {1e30f, 3600, 3600},
        {12.5f, 12.5f, 12.5f},
    };
    for (const Case& c : cases) {
        Restart();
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
    const Case cases[] = {
        {"slow past the timeout", 200, R"({"ads_interval": 5})", true,
         "Fetch failed for unknown reason"},
        {"server error", 500, "oops", false, "Fetch failed for unknown reason"},
        {"invalid JSON", 200, "{\"ads_interval\": 5,", false, "Fetch encountered an error."},
        {"not an object", 200, "[5]", false, "Fetch encountered an error."},
    };
    for (const auto& c : cases) {
        HttpServer server(nullptr);
        server.SetHandler([&](const HttpServer::Request&) {
            if (c.slow) server.WaitForRelease();
            return HttpServer::Reply{c.status, c.body};
        });
        Restart();
        eng::LogCapture cap;
        RunWithSource(server.Url("/c"), cap);
        EXPECT_TRUE(cap.Contains(c.line)) << c.name;
        EXPECT_FALSE(cap.Contains("Remote data loaded")) << c.name;
        EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, 20.0f) << c.name;
        EXPECT_FALSE(eng::PlayerPrefs::HasKey("ads_interval")) << c.name;
        server.Release();
    }
}

TEST_F(RemoteConfigTest, WrongTypesAndAbsurdValuesAreCheckedWhereTheyEnter) {
    struct Case {
        const char* body;
        float interval;
        int level;
        std::vector<int> levels;
        const char* warning;
        const char* rate = "10|30|70|120|180|250";  // the text in force, cached as it is
    };
    const Case cases[] = {
        {R"({"ads_interval": "soon", "ads_level": [1], "levelRateData": {"a": 1}})",
         20,
         5,
         {10, 30, 70, 120, 180, 250},
         "ads_interval is not a number"},
        {R"({"ads_interval": -5, "ads_level": 99999999999})",
         0,
         INT_MAX,
         {10, 30, 70, 120, 180, 250},
         nullptr},
        {R"({"ads_interval": 1e30, "ads_level": -3})",
         3600,
         0,
         {10, 30, 70, 120, 180, 250},
         nullptr},
        {R"({"ads_interval": "NaN"})", 20, 5, {10, 30, 70, 120, 180, 250}, "ads_interval is not a number"},
        {R"({"levelRateData": "5|word|15"})",
         20,
         5,
         {10, 30, 70, 120, 180, 250},
         "levelRateData does not parse"},
    };
    for (const auto& c : cases) {
        HttpServer server([&](const HttpServer::Request&) {
            return HttpServer::Reply{200, c.body};
        });
        Restart();
        eng::PlayerPrefs::DeleteAll();
        eng::LogCapture cap;
        RunWithSource(server.Url("/c"), cap);
        EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, c.interval) << c.body;
        EXPECT_EQ(RemoteConfig::values().forceAds_LevelStart, c.level) << c.body;
        EXPECT_EQ(RemoteConfig::values().rateLevels, c.levels) << c.body;
        EXPECT_EQ(RemoteConfig::values().levelRateData, c.rate) << c.body;
        if (c.warning) {
            EXPECT_TRUE(cap.Contains(c.warning)) << c.body;
        }
        // What is cached is what is in force, so the next run starts from sound values.
        EXPECT_EQ(eng::PlayerPrefs::GetString("levelRateData"), RemoteConfig::values().levelRateData)
            << c.body;
    }
}

// The fetch ends on the client's thread; its values are taken on the main loop's next pass.
TEST_F(RemoteConfigTest, TheFetchedDocumentIsAppliedOnTheMainLoop) {
    HttpServer server(nullptr);
    server.SetHandler([&](const HttpServer::Request&) {
        server.WaitForRelease();
        return HttpServer::Reply{200, R"({"ads_interval": 31.5})"};
    });
    sdk::settings::SetOverride("remote_config_url", server.Url("/c"));
    sdk::remote_config::SetService(nullptr);
    ReadyTracker();  // the fetch is under way, held by the server
    server.Release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CallBackMainThreadBack::QueueEmpty() && RemoteConfig::values().interstitialAds_Interval == 20.0f &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, 20.0f) << "applied on the fetch's thread";
    ASSERT_FALSE(CallBackMainThreadBack::QueueEmpty());
    Step();
    EXPECT_EQ(RemoteConfig::values().interstitialAds_Interval, 31.5f);
}

TEST_F(RemoteConfigTest, TheSecondReaderKeepsItsIntervalApartAndReportsEveryEnd) {
    struct Case {
        const char* body;
        int interval;  // after the fetch: the document's, else what was read from the cache (none: 15)
    };
    for (const Case& c : {Case{R"({"ads_interval": 42, "fullads_enable": 0})", 42}, Case{R"({"fullads_enable": 0})", 15}}) {
        SCOPED_TRACE(c.body);
        Restart();
        eng::PlayerPrefs::DeleteAll();
        HttpServer server([&](const HttpServer::Request&) { return HttpServer::Reply{200, c.body}; });
        eng::LogCapture cap;
        sdk::settings::SetOverride("remote_config_url", server.Url("/c"));
        sdk::remote_config::SetService(nullptr);
        auto* control = eng::GameObject::Create("rc")->AddComponent<RemoteConfigControl>();
        int done = 0;
        control->OnFetchDone = [&] { ++done; };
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
        RemoteConfig::values().interstitialAds_Interval = 33;
        RemoteConfig::SaveDefaultValue();
        EXPECT_EQ(eng::PlayerPrefs::GetInt(RemoteConfigControl::kIntervalKey), c.interval);
        EXPECT_EQ(eng::PlayerPrefs::GetFloat("ads_interval"), 33.0f);
    }
}
