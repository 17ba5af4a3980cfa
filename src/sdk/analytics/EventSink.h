// EventSink: the desktop home of analytics and attribution records.
//
// Every record is one JSON line {"id", "time", "user", "kind", "name", "params"} appended
// to "analytics.jsonl" in the data folder and handed to the system at once; past
// `maxBytes` the file moves to "analytics.jsonl.1" (replacing the older one) and a fresh
// one starts. The id is unique (a random prefix per run and a counter) and is given when
// the line is written, so every copy of a line carries the same id: a collector that
// keeps one line per id counts each event once, whatever was sent twice.
// When a collector URL (http or https) is set, each line is also kept in
// "analytics-outbox.jsonl" until the collector accepts it: a worker thread POSTs batches
// (newline-separated JSON, application/x-ndjson) and retries with a doubling back-off, so
// a collector that is down loses nothing, not even across runs. A batch whose reply is
// lost is sent again, ids and all. The outbox is read a batch at a time, never whole; past
// `outboxMaxBytes` its oldest half is dropped with one warning. Flush, at quit, sends what
// waits with a short bounded wait. Files have mode 0600. Append never blocks on the network.
// Trap: in manual mode no thread runs and the test calls UploadOnce itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/analytics/Analytics.h"

namespace sdk::analytics {

class EventSink {
public:
    struct Options {
        std::string dir;           // data folder
        std::string collectorUrl;  // "" = no upload
        size_t maxBytes = 4 << 20;
        size_t outboxMaxBytes = 4 << 20;
        size_t batchLines = 200;
        size_t batchBytes = 256 << 10;
        double timeoutSeconds = 10;
        bool manualUpload = false;
    };
    // What a collector's reply may hold.
    static constexpr size_t kMaxReplyBytes = 64 << 10;

    explicit EventSink(Options options);
    ~EventSink();
    EventSink(const EventSink&) = delete;
    EventSink& operator=(const EventSink&) = delete;

    void Append(const std::string& kind, const std::string& user, const std::string& name,
                const std::vector<Parameter>& parameters);

    // Sends one batch from the outbox; true when the collector took it (or nothing waited).
    bool UploadOnce();
    // Sends what waits, for at most `seconds`; true when nothing is left waiting. What is
    // not sent stays for the next run.
    bool Flush(double seconds);
    // Lines the collector has not yet accepted.
    size_t OutboxLines() const;
    std::string LogPath() const;
    std::string OutboxPath() const;

private:
    void UploadLoop();
    bool AppendLine(const std::string& path, const std::string& line);
    // With fileMutex_ held. Positions count bytes from the outbox's first byte ever (of
    // this run), so a batch in flight still knows what it sent after the front is cut.
    void CutOutboxFront(uint64_t at);
    void CapOutbox(size_t adding);

    Options options_;
    std::string idPrefix_;
    uint64_t sequence_ = 0;
    mutable std::mutex fileMutex_;
    uint64_t frontAt_ = 0;  // the position of the outbox file's first byte
    uint64_t sentTo_ = 0;   // every line before this position was accepted
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool flushNow_ = false;  // skip the gather and the back-off once
    bool uploading_ = false;
    int failures_ = 0;                 // uploads that failed, for Flush
    std::atomic<bool> cancel_{false};  // ends a POST in flight when the sink goes
    bool pendingUpload_ = false;
    std::thread uploader_;
};

// The desktop backend: user id in memory, records through an EventSink.
class DesktopAnalytics : public IAnalytics {
public:
    explicit DesktopAnalytics(EventSink::Options options) : sink_(std::move(options)) {}
    void SetUserId(const std::string& id) override { userId_ = id; }
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override {
        sink_.Append("event", userId_, name, parameters);
    }
    void SetUserProperty(const std::string& name, const std::string& value) override {
        sink_.Append("user_property", userId_, name, {{"value", value}});
    }
    // Attribution milestones share the file; only the token's setting name is written.
    void TrackAttribution(const std::string& tokenName) { sink_.Append("attribution", userId_, tokenName, {}); }
    EventSink& sink() { return sink_; }

private:
    EventSink sink_;
    std::string userId_;
};

// Options from the settings: data folder, "analytics_collector_url", "analytics_max_bytes".
EventSink::Options OptionsFromSettings();
// The desktop backend when it is the one in use, else null.
DesktopAnalytics* Desktop();
// At quit: the desktop backend sends what waits, for at most `seconds`, saying so in a line
// when something waits. Nothing when another backend is in use.
void FlushAtQuit(double seconds);

}  // namespace sdk::analytics
