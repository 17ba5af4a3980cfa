/*
 * Checks how service settings are looked up and how account values are vetted, and that the social
 * service starts once. The fixture gives the settings a directory of their own and drops overrides
 * and loaded values around each test, since that state belongs to the process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/persist/DataDirectory.h"
#include "sdk/settings/ServiceSettings.h"
#include "sdk/social/Social.h"
#include "support/TempDir.h"

namespace s = sdk::settings;

namespace {
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::DataDirectory::Set(dir.path);
        s::ClearOverrides();
        s::Reload();
    }
    void TearDown() override {
        ::unsetenv("SCRUBLA_ADS_FILL");
        s::ClearOverrides();
        s::Reload();
        eng::DataDirectory::Set("");
    }
    TempDir dir;
};
}  // namespace

TEST_F(SettingsTest, TheEnvironmentWinsOverTheFileAndBadLinesAreNamed) {
    {
        // The block closes the stream, so the text is written out before the first lookup reads
        // it.
        std::ofstream f(s::FilePath());
        f << "# tester switches\nads_fill = 0.25\nads_latency=3\nno equals sign here\n";
    }
    eng::LogCapture cap;
    EXPECT_EQ(s::Number("ads_fill", 1, 0, 1), 0.25);
    EXPECT_EQ(s::Number("ads_latency", 1, 0, 600), 3);
    EXPECT_TRUE(cap.Contains("services.conf line 4"));
    ::setenv("SCRUBLA_ADS_FILL", "0.75", 1);
    // No Reload after setenv: the environment is read at each lookup.
    EXPECT_EQ(s::Number("ads_fill", 1, 0, 1), 0.75);
    ::setenv("SCRUBLA_ADS_FILL", "lots", 1);
    // A bad variable does not fall back to the file's 0.25.
    EXPECT_EQ(s::Number("ads_fill", 1, 0, 1), 1);
    EXPECT_TRUE(cap.Contains("setting ads_fill must be a number from 0 to 1"));
}

TEST_F(SettingsTest, AccountValuesAreCheckedAgainstTheirFormsAndNeverLogged) {
    struct Case {
        const char* value;
        s::Form form;
        bool ok;
    };
    const std::string key(86, 'A');
    const Case cases[] = {
        {key.c_str(), s::Form::SdkKey, true},        {"short", s::Form::SdkKey, false},
        {"0123456789abcdef", s::Form::UnitId, true}, {"0123456789ABCDEF", s::Form::UnitId, false},
        {"0123456789abcde", s::Form::UnitId, false}, {"ab12cd", s::Form::Token, true},
        {"ab12c!", s::Form::Token, false},           {"org.example.game", s::Form::PackageId, true},
        {"org..game", s::Form::PackageId, false},    {"game", s::Form::PackageId, false},
    };
    for (const auto& c : cases) {
        s::SetOverride("some_account_value", std::string(c.value));
        // A new capture for each case keeps the error count to that case.
        eng::LogCapture cap;
        EXPECT_EQ(s::Account("some_account_value", c.form).has_value(), c.ok) << c.value;
        EXPECT_EQ(cap.Count(eng::LogLevel::Error), c.ok ? 0 : 1) << c.value;
        // Looks for the value anywhere in the output, so a message using the word "short" or
        // "game" would fail its case as well.
        EXPECT_FALSE(cap.Contains(c.value)) << c.value;
    }
}

TEST(SocialTest, StartsOnceWhateverTheCalls) {
    sdk::social::Reset();
    eng::LogCapture cap;
    sdk::social::Initialize();
    sdk::social::Initialize();
    EXPECT_TRUE(sdk::social::IsInitialized());
    // Two calls, one log line: the second call reports no second start.
    EXPECT_EQ(cap.lines().size(), 1u);
    sdk::social::Reset();
}
