/*
 * Drives an event sink through its files and through a local HTTP server that plays the collector.
 * With a collector set, records also wait in an outbox, from which uploads take batches of the
 * oldest lines and drop them once the collector has accepted them. Tests that count requests set
 * manualUpload and call UploadOnce themselves. A restart is played by destroying one sink and
 * building another on the same directory, so the files are what carries over.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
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

// parse throws on a blank or cut-off line, so reading a file this way also checks that it holds
// whole JSON records. A file that cannot be opened gives an empty vector, because getline fails at
// once.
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
    // SetUserId writes no record of its own; it shows up as the user field of the later ones. The
    // ASSERT stops the test before lines that are not there are indexed.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["user"], "user-1");
    EXPECT_EQ(lines[0]["kind"], "event");
    EXPECT_EQ(lines[0]["name"], "level_status");
    EXPECT_EQ(lines[0]["params"]["level"], "3");
    EXPECT_EQ(lines[0]["params"]["mode_play"], "");
    // nlohmann::json keeps object keys sorted, so begin() is the alphabetically first key whatever
    // order the line was written in.
    EXPECT_EQ(lines[0]["params"].begin().key(), "action_name");
    EXPECT_TRUE(lines[0]["time"].get<std::string>().ends_with("Z"));
    EXPECT_EQ(lines[1]["kind"], "user_property");
    EXPECT_EQ(lines[1]["params"]["value"], "2");
    EXPECT_EQ(lines[2]["kind"], "attribution");
    EXPECT_EQ(lines[2]["name"], "attribution_token_passed_level_50");
    struct stat st {};
    ASSERT_EQ(::stat(a.sink().LogPath().c_str(), &st), 0);
    // st_mode also carries the file type, so the mask keeps the permission bits alone: read and
    // write for the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(EventSinkTest, RotatesAtTheSizeLimitKeepingOneOlderFile) {
    TempDir dir;
    EventSink::Options o = In(dir.path);
    // The padding alone comes to 100 x 40 = 4000 bytes, and names and JSON take the total past
    // 4096, so at least one rotation must happen.
    o.maxBytes = 4096;
    EventSink sink(o);
    for (int i = 0; i < 100; ++i) sink.Append("event", "u", "e" + std::to_string(i), {{"p", std::string(40, 'x')}});
    const auto now = JsonLines(sink.LogPath());
    const auto old = JsonLines(sink.LogPath() + ".1");
    ASSERT_FALSE(now.empty());
    ASSERT_FALSE(old.empty());
    EXPECT_EQ(now.back()["name"], "e99");
    // The two files must join without a gap: if the current one holds 10 lines, e90 to e99, the
    // older one has to end with e89.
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
    o.manualUpload = true;
    // Three lines in batches of two need two uploads, so the outbox goes 3, 1, 0 below.
    o.batchLines = 2;
    {
        // The block destroys this sink before another opens the same directory.
        EventSink sink(o);
        sink.Append("event", "u", "a", {});
        sink.Append("event", "u", "b", {});
        sink.Append("event", "u", "c", {});
        EXPECT_FALSE(sink.UploadOnce());
        EXPECT_EQ(sink.OutboxLines(), 3u);
    }
    up = true;
    EventSink sink(o);  // the next run finds what was left
    EXPECT_TRUE(sink.UploadOnce());
    EXPECT_EQ(sink.OutboxLines(), 1u);
    EXPECT_TRUE(sink.UploadOnce());
    EXPECT_EQ(sink.OutboxLines(), 0u);
    // A refused request returns before push_back, so just the accepted bodies are counted here.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_NE(received[0].find("\"name\":\"a\""), std::string::npos);
    EXPECT_NE(received[0].find("\"name\":\"b\""), std::string::npos);
    EXPECT_NE(received[1].find("\"name\":\"c\""), std::string::npos);
    EXPECT_EQ(server.requests()[0].method, "POST");
    // The log file keeps every line whatever the collector did.
    EXPECT_EQ(JsonLines(sink.LogPath()).size(), 3u);
}

namespace {
// Every line a collector received, by id; `copies` counts the lines received in all.
struct Received {
    std::map<std::string, std::string> byId;
    size_t copies = 0;
    bool sameCopies = true;
    void Take(const std::string& body) {
        std::istringstream in(body);
        std::string line;
        while (std::getline(in, line)) {
            ++copies;
            const std::string id = nlohmann::json::parse(line).at("id");
            // emplace leaves an entry already there untouched, so later copies are compared with
            // the first one received.
            auto [it, fresh] = byId.emplace(id, line);
            if (!fresh && it->second != line) sameCopies = false;
        }
    }
};
}  // namespace

// A collector that loses every other reply, and a run that ends with a reply lost: after
// dropping copies by id, every line arrived exactly once, and the copies were copies.
TEST(EventSinkTest, LinesCarryAnIdSoACollectorThatLosesRepliesCountsEachOnce) {
    TempDir dir;
    std::mutex mutex;
    Received got;
    int requests = 0;
    HttpServer server([&](const HttpServer::Request& r) {
        // The handler and the checks at the end both use got, so both take this lock.
        std::lock_guard<std::mutex> lock(mutex);
        got.Take(r.body);
        HttpServer::Reply reply{200, "ok"};
        // Odd requests lose their reply. The body has already been taken, so the sender keeps and
        // resends lines the collector has.
        reply.lost = ++requests % 2 == 1;
        return reply;
    });
    EventSink::Options o = In(dir.path, server.Url("/collect"));
    o.manualUpload = true;
    o.batchLines = 7;
    o.timeoutSeconds = 5;
    std::vector<std::string> written;
    for (int run = 0; run < 2; ++run) {
        EventSink sink(o);
        for (int i = 0; i < 25; ++i) sink.Append("event", "u", "e" + std::to_string(run) + "-" + std::to_string(i), {});
        // The first run ends with its last reply lost; the second sends all.
        for (int tries = 0; tries < 40 && sink.OutboxLines() > (run == 0 ? 11u : 0u); ++tries) sink.UploadOnce();
        // Each batch of seven needs a lost try and a good one, so the loop goes 25, 18, 11 in four
        // requests and stops. The fifth is odd and its reply is lost, so the next run starts with
        // 11 lines, seven of which the collector has seen.
        if (run == 0) {
            EXPECT_FALSE(sink.UploadOnce());
        }
    }
    for (const auto& line : JsonLines(dir.path + "/analytics.jsonl")) written.push_back(line.at("id"));
    ASSERT_EQ(written.size(), 50u);
    EXPECT_EQ(std::set<std::string>(written.begin(), written.end()).size(), 50u) << "two lines share an id";
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> ids;
    for (const auto& [id, line] : got.byId) ids.push_back(id);
    // byId is a sorted map, so its ids come out in order; written has to be sorted too before the
    // two can be compared.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(ids, written) << "a line was lost or made up";
    EXPECT_GT(got.copies, got.byId.size()) << "no batch was sent twice: the lost replies played no part";
    EXPECT_TRUE(got.sameCopies) << "a copy differs from its first";
}

TEST(EventSinkTest, TheOutboxIsCappedOldestFirstAndSentABatchAtATime) {
    TempDir dir;
    std::atomic<bool> up{false};
    std::vector<size_t> bodies;
    HttpServer server([&](const HttpServer::Request& r) {
        if (!up) return HttpServer::Reply{503, ""};
        bodies.push_back(r.body.size());
        return HttpServer::Reply{200, "ok"};
    });
    EventSink::Options o = In(dir.path, server.Url("/collect"));
    o.manualUpload = true;
    // 400 records with 60 bytes of padding are at least 24000 bytes, well over this 16384, so
    // lines must be dropped.
    o.outboxMaxBytes = 16 << 10;
    o.batchBytes = 2 << 10;
    // Set high so that the byte limit, not the line count, ends a batch.
    o.batchLines = 1000;
    EventSink sink(o);
    eng::LogCapture cap;
    for (int i = 0; i < 400; ++i) sink.Append("event", "u", "e" + std::to_string(i), {{"p", std::string(60, 'x')}});
    EXPECT_FALSE(sink.UploadOnce());
    EXPECT_LE(std::filesystem::file_size(sink.OutboxPath()), o.outboxMaxBytes);
    EXPECT_GE(cap.Count(eng::LogLevel::Warning), 1);
    EXPECT_TRUE(cap.Contains("lines are dropped"));
    const auto kept = JsonLines(sink.OutboxPath());
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back()["name"], "e399") << "the newest line must stay";
    EXPECT_NE(kept.front()["name"], "e0") << "the oldest must go first";
    EXPECT_EQ(sink.OutboxLines(), kept.size());
    EXPECT_EQ(JsonLines(sink.LogPath()).size(), 400u) << "the log keeps every line";
    up = true;
    // The bound ends the loop if uploads succeed without emptying the outbox.
    for (int tries = 0; tries < 100 && sink.OutboxLines() > 0; ++tries) {
        ASSERT_TRUE(sink.UploadOnce());
    }
    EXPECT_EQ(sink.OutboxLines(), 0u);
    EXPECT_GT(bodies.size(), 4u);
    for (size_t b : bodies) EXPECT_LE(b, o.batchBytes);
}

TEST(EventSinkTest, AFlushAtQuitSendsWhatWaitsAndGivesUpInTime) {
    TempDir dir;
    std::atomic<bool> up{true};
    std::atomic<int> lines{0};
    HttpServer server([&](const HttpServer::Request& r) {
        if (!up) return HttpServer::Reply{503, ""};
        // Adds up newlines, one per record, so the result does not depend on how many requests the
        // five records were split into.
        lines += int(std::count(r.body.begin(), r.body.end(), '\n'));
        return HttpServer::Reply{200, "ok"};
    });
    {
        EventSink sink(In(dir.path, server.Url("/collect")));
        for (int i = 0; i < 5; ++i) sink.Append("event", "u", "last", {});
        EXPECT_TRUE(sink.Flush(20));
        EXPECT_EQ(lines, 5);
        EXPECT_EQ(sink.OutboxLines(), 0u);
    }
    up = false;
    EventSink sink(In(dir.path, server.Url("/collect")));
    sink.Append("event", "u", "kept", {});
    EXPECT_FALSE(sink.Flush(20));  // the collector says no at once: no waiting out the time
    EXPECT_EQ(sink.OutboxLines(), 1u) << "what was not sent waits for the next run";
}
