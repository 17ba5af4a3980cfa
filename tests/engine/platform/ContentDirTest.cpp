#include <gtest/gtest.h>

#include "engine/platform/ContentDir.h"

namespace {

// A binary unpacked anywhere looks beside its build folder first, then in the share
// folder of the prefix it sits in, before any fixed path.
TEST(ContentDir, LooksBesideTheBinaryBeforeFixedPlaces) {
    const auto c = eng::ContentDir::Candidates("/tmp/unpacked/usr/bin");
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c[0], "/tmp/unpacked/content");
    EXPECT_EQ(c[1], "/tmp/unpacked/usr/share/scrubla/content");
    EXPECT_NE(c[2].find("share/scrubla/content"), std::string::npos) << c[2];
    EXPECT_EQ(c.back(), SCRUBLA_BUILD_DIR "/content");

    // Without the binary's folder only the fixed places remain.
    const auto fixed = eng::ContentDir::Candidates("");
    EXPECT_EQ(fixed.size(), c.size() - 2);
    EXPECT_EQ(fixed.back(), SCRUBLA_BUILD_DIR "/content");
}

TEST(ContentDir, TheNotFoundLineNamesEveryPlaceAndTheFlag) {
    const std::string line = eng::ContentDir::NotFoundMessage();
    for (const auto& place : eng::ContentDir::Candidates(eng::ContentDir::BinaryDir()))
        EXPECT_NE(line.find(place), std::string::npos) << place;
    EXPECT_NE(line.find("--content-dir"), std::string::npos);
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(ContentDir, FindsTheBuildsContent) { EXPECT_FALSE(eng::ContentDir::Find().empty()); }

}  // namespace
