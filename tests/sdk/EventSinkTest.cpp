/*
 * Checks the analytics log on disk and its upload to a collector. Calls on DesktopAnalytics, or
 * Append on the sink itself, become JSON lines in a log file that rotates by size; with a
 * collector set, lines also wait in an outbox until an upload succeeds. The tests read the files
 * back, and play the collector with a local HTTP server that can refuse or accept.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "sdk/analytics/EventSink.h"
#include "support/HttpServer.h"
#include "support/TempDir.h"

using namespace sdk::analytics;

namespace {
EventSink::Options In(const std::string& dir, const std::string& collector = "") {
    EventSink::Options o;
    o.dir = dir;
    o.collectorUrl = collector;
    return o;
}

// A line that is not valid JSON makes parse throw, so a half-written record fails the test that
// reads it.
std::vector<nlohmann::json> JsonLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
    return out;
}
}  // namespace

TEST(EventSinkTest, EachRecordIsOneJsonLineWrittenAtOnceWithPrivateMode) {
    TempDir dir;
    DesktopAnalytics a(In(dir.path));
    a.SetUserId("user-1");
    a.LogEvent("level_status", {{"action_name", "_start"}, {"level", "3"}, {"mode_play", ""}});
    a.SetUserProperty("unlock_level", "2");
    a.TrackAttribution("attribution_token_passed_level_50");
    // Read before the sink goes away: nothing waits in a buffer.
    const auto lines = JsonLines(a.sink().LogPath());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["user"], "user-1");
    EXPECT_EQ(lines[0]["kind"], "event");
    EXPECT_EQ(lines[0]["name"], "level_status");
    EXPECT_EQ(lines[0]["params"]["level"], "3");
    EXPECT_EQ(lines[0]["params"]["mode_play"], "");
    EXPECT_EQ(lines[0]["params"].begin().key(), "action_name");
    EXPECT_TRUE(lines[0]["time"].get<std::string>().ends_with("Z"));
    EXPECT_EQ(lines[1]["kind"], "user_property");
    EXPECT_EQ(lines[1]["params"]["value"], "2");
    EXPECT_EQ(lines[2]["kind"], "attribution");
    EXPECT_EQ(lines[2]["name"], "attribution_token_passed_level_50");
    struct stat st {};
    ASSERT_EQ(::stat(a.sink().LogPath().c_str(), &st), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(EventSinkTest, RotatesAtTheSizeLimitKeepingOneOlderFile) {
    TempDir dir;
    EventSink::Options o = In(dir.path);
    o.maxBytes = 4096;
    EventSink sink(o);
    for (int i = 0; i < 100; ++i)
        sink.Append("event", "u", "e" + std::to_string(i), {{"p", std::string(40, 'x')}});
    const auto now = JsonLines(sink.LogPath());
    const auto old = JsonLines(sink.LogPath() + ".1");
    ASSERT_FALSE(now.empty());
    ASSERT_FALSE(old.empty());
    EXPECT_EQ(now.back()["name"], "e99");
    // The two files must join without a gap. If the current file holds 30 records, they are e70 to
    // e99, and the older file must end with e69, which is 99 - 30.
    EXPECT_EQ(old.back()["name"].get<std::string>(), "e" + std::to_string(99 - int(now.size())));
}

TEST(EventSinkTest, UploadIsKeptWhileTheCollectorIsDownAndResumesLaterEvenAfterARestart) {
    TempDir dir;
    std::atomic<bool> up{false};
    std::vector<std::string> received;
    HttpServer server([&](const HttpServer::Request& r) {
        if (!up) return HttpServer::Reply{503, ""};
        received.push_back(r.body);
        return HttpServer::Reply{200, "ok"};
    });
    EventSink::Options o = In(dir.path, server.Url("/collect"));
    // With manual upload the test decides when a send happens, and a batch size of 2 splits the
    // three records into uploads of two and one.
    o.manualUpload = true;
    o.batchLines = 2;
    {
        EventSink sink(o);
        sink.Append("event", "u", "a", {});
        sink.Append("event", "u", "b", {});
        sink.Append("event", "u", "c", {});
        // A 503 reply counts as a failed upload, and all three lines stay in the outbox.
        EXPECT_FALSE(sink.UploadOnce());
        EXPECT_EQ(sink.OutboxLines(), 3u);
    }
    up = true;
    // The first sink was destroyed at the end of the block above, so this one can know of the
    // waiting lines only from the directory they share.
    EventSink sink(o);  // the next run finds what was left
    EXPECT_TRUE(sink.UploadOnce());
    EXPECT_EQ(sink.OutboxLines(), 1u);
    EXPECT_TRUE(sink.UploadOnce());
    EXPECT_EQ(sink.OutboxLines(), 0u);
    ASSERT_EQ(received.size(), 2u);
    // The order of the records survives the failure and the restart: a and b go in the first
    // batch, c in the second.
    EXPECT_NE(received[0].find("\"name\":\"a\""), std::string::npos);
    EXPECT_NE(received[0].find("\"name\":\"b\""), std::string::npos);
    EXPECT_NE(received[1].find("\"name\":\"c\""), std::string::npos);
    EXPECT_EQ(server.requests()[0].method, "POST");
    // The log file keeps every line whatever the collector did.
    EXPECT_EQ(JsonLines(sink.LogPath()).size(), 3u);
}
