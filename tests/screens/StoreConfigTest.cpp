/*
 * Checks the store link and the promoted package ids taken from config/store.json and the SCRUBLA_
 * environment variables, where the environment wins. The fixture points the content directory at a
 * temporary folder; a test changes one of the two sources, calls Reload and only then reads.
 * Values left out give an empty link in silence, malformed ones an empty link and one logged
 * error.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "screens/StoreConfig.h"
#include "support/TempDir.h"

using scr::StoreConfig;

namespace {

class StoreConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path + "/config");
        eng::Assets::SetContentDir(dir.path);
        // A variable set in the developer's shell would win over the file a test writes.
        unsetenv("SCRUBLA_STORE_HOST");
        unsetenv("SCRUBLA_STORE_PACKAGE_ID");
        unsetenv("SCRUBLA_PROMOTED_LUMORA");
    }
    void TearDown() override {
        unsetenv("SCRUBLA_STORE_HOST");
        unsetenv("SCRUBLA_STORE_PACKAGE_ID");
        unsetenv("SCRUBLA_PROMOTED_LUMORA");
        StoreConfig::Reload();
    }
    void Write(const std::string& text) {
        // The unnamed stream is closed at the end of this statement, so the whole text is on disk
        // before Reload.
        std::ofstream(dir.path + "/config/store.json") << text;
        StoreConfig::Reload();
    }
    TempDir dir;
};

}  // namespace

TEST_F(StoreConfigTest, LinkFromTheFileWithTheEnvironmentFirst) {
    Write(R"({"storeHost": "store.test", "packageId": "org.scrubla.game",
              "promotedPackages": {"lumora": "org.lumora.app"}})");
    EXPECT_EQ(StoreConfig::StorePageLink(), "https://store.test/store/apps/details?id=org.scrubla.game");
    EXPECT_EQ(StoreConfig::PromotedPackageId("lumora"), "org.lumora.app");
    EXPECT_EQ(StoreConfig::PromotedPackageId("vantiq"), "");

    // Only the package id is overridden here: the host in the next link still comes from the file.
    setenv("SCRUBLA_STORE_PACKAGE_ID", "org.scrubla.beta", 1);
    setenv("SCRUBLA_PROMOTED_LUMORA", "org.lumora.beta", 1);
    StoreConfig::Reload();
    EXPECT_EQ(StoreConfig::StorePageLink(), "https://store.test/store/apps/details?id=org.scrubla.beta");
    EXPECT_EQ(StoreConfig::PromotedPackageId("lumora"), "org.lumora.beta");
}

TEST_F(StoreConfigTest, NothingConfiguredOrMalformedGivesNoLink) {
    struct Case {
        const char* file;
        int errors;
    };
    const Case cases[] = {
        {R"({"storeHost": "", "packageId": ""})", 0},
        {R"({"storeHost": "store.test"})", 0},
        {R"({"storeHost": "store.test", "packageId": "org.x&evil=1"})", 1},
        {R"({"storeHost": "store.test/../x", "packageId": "org.scrubla.game"})", 1},
        {R"({"storeHost": "a b", "packageId": "org.scrubla.game"})", 1},
        {"[1, 2]", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file);
        // Capturing starts after Write has reloaded, so the error counted is one raised by the
        // lookups below.
        eng::LogCapture cap;
        EXPECT_EQ(StoreConfig::StorePageLink(), "");
        EXPECT_EQ(StoreConfig::StorePageLink(), "");  // reported once, not on every press
        EXPECT_EQ(cap.Count(eng::LogLevel::Error), c.errors);
    }
    // A missing file is no error either: nothing is logged at any level.
    std::filesystem::remove(dir.path + "/config/store.json");
    StoreConfig::Reload();
    eng::LogCapture cap;
    EXPECT_EQ(StoreConfig::StorePageLink(), "");
    EXPECT_TRUE(cap.lines().empty());
}

TEST_F(StoreConfigTest, PackageIdsAreDottedNames) {
    for (const char* good : {"org.scrubla.game", "a", "com.x_y.z9"})
        EXPECT_TRUE(StoreConfig::IsPackageId(good)) << good;
    // The rule for the first character holds in each segment: "9org" and "org.9x" both fail.
    for (const char* bad : {"", ".org", "org.", "org..x", "9org", "org.9x", "org/x", "org.x?y", "org x"})
        EXPECT_FALSE(StoreConfig::IsPackageId(bad)) << bad;
}
