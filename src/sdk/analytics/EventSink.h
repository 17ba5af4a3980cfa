// EventSink: the desktop home of analytics and attribution records.
//
// Every record is one JSON line {"time", "user", "kind", "name", "params"} appended to
// "analytics.jsonl" in the data folder and handed to the system at once; past
// `maxBytes` the file moves to "analytics.jsonl.1" (replacing the older one) and a fresh
// one starts. When a collector URL is set, each line is also kept in
// "analytics-outbox.jsonl" until the collector accepts it: a worker thread POSTs batches
// (newline-separated JSON, application/x-ndjson) and retries with a doubling back-off, so
// a collector that is down loses nothing, not even across runs. Files have mode 0600.
// Append never blocks on the network. Trap: in manual mode no thread runs and the test
// calls UploadOnce itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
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
        size_t batchLines = 200;
        double timeoutSeconds = 10;
        bool manualUpload = false;
    };
    explicit EventSink(Options options);
    ~EventSink();
    EventSink(const EventSink&) = delete;
    EventSink& operator=(const EventSink&) = delete;

    void Append(const std::string& kind, const std::string& user, const std::string& name,
                const std::vector<Parameter>& parameters);

    // Sends one batch from the outbox; true when the collector took it (or nothing waited).
    bool UploadOnce();
    size_t OutboxLines() const;
    std::string LogPath() const;
    std::string OutboxPath() const;

  private:
    void UploadLoop();
    bool AppendLine(const std::string& path, const std::string& line);

    Options options_;
    mutable std::mutex fileMutex_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool stop_ = false;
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
    void TrackAttribution(const std::string& tokenName) {
        sink_.Append("attribution", userId_, tokenName, {});
    }
    EventSink& sink() { return sink_; }

  private:
    EventSink sink_;
    std::string userId_;
};

// Options from the settings: data folder, "analytics_collector_url", "analytics_max_bytes".
EventSink::Options OptionsFromSettings();
// The desktop backend when it is the one in use, else null.
DesktopAnalytics* Desktop();

}  // namespace sdk::analytics
