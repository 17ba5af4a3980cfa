// The remote configuration service: defaults, a fetch of the remote document, activation,
// typed values and what the last fetch did.
//
//     auto& rc = sdk::remote_config::Service();
//     rc.SetDefaults({{"ads_interval", 20.0}});
//     rc.FetchAsync(0, [](TaskStatus s) { /* worker thread: post to the main loop */ });
//     rc.ActivateAsync();
//     std::optional<double> v = rc.GetValue("ads_interval").AsDouble();
//
// The desktop backend fetches a JSON object from the "remote_config_url" setting (http,
// https or file) on a worker thread, giving up after "remote_config_timeout" seconds
// (default 10). An HTTP 429 counts as throttled until its Retry-After. With no URL the
// service is not configured and a fetch ends at once as cancelled, so defaults serve.
// Values: numbers, strings and booleans; anything else in the document reads as absent
// and is named in Info().documentProblems. A document larger than kMaxDocumentBytes, or
// nested deeper than kMaxDocumentDepth, fails the fetch.
// Traps: `done` runs on the worker thread, and the backend writes no log line there (the
// reason of a failure is in Info().failureText). A value that does not convert gives nullopt;
// callers keep what they had.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sdk::remote_config {

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };
enum class TaskStatus { Completed, Faulted, Canceled };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Error;
    int64_t throttledEndTime = 0;  // ms since the epoch, UTC
    int64_t fetchTime = 0;         // ms since the epoch, UTC, of the last successful fetch
    std::string failureText;       // why the last fetch failed, fit for a log line
    // Fields of the last fetched document that were left out, each "field \"k\": why".
    std::vector<std::string> documentProblems;
};

using Value = std::variant<double, int64_t, std::string, bool>;

// A key's value: the activated remote one if there is one, else the default.
class ConfigValue {
public:
    ConfigValue() = default;
    explicit ConfigValue(std::optional<Value> v) : v_(std::move(v)) {}
    std::optional<double> AsDouble() const;
    std::optional<int64_t> AsLong() const;
    std::optional<std::string> AsString() const;
    bool present() const { return v_.has_value(); }

private:
    std::optional<Value> v_;
};

class IRemoteConfig {
public:
    virtual ~IRemoteConfig() = default;
    // Sets the given keys' defaults (others stay).
    virtual void SetDefaults(const std::map<std::string, Value>& defaults) = 0;
    virtual void FetchAsync(double cacheExpirationSeconds, std::function<void(TaskStatus)> done) = 0;
    virtual void ActivateAsync() = 0;
    virtual ConfigValue GetValue(const std::string& key) const = 0;
    virtual ConfigInfo Info() const = 0;
    virtual bool IsConfigured() const = 0;
};

IRemoteConfig& Service();
void SetService(std::unique_ptr<IRemoteConfig> service);

// Shared state of both backends: defaults, fetched and active values, fetch information.
class RemoteConfigStore : public IRemoteConfig {
public:
    void SetDefaults(const std::map<std::string, Value>& defaults) override;
    void ActivateAsync() override;
    ConfigValue GetValue(const std::string& key) const override;
    ConfigInfo Info() const override;

    // Records the end of a fetch (any thread).
    void FetchSucceeded(std::map<std::string, Value> values, int64_t nowMs, std::vector<std::string> problems = {});
    void FetchFailed(FetchFailureReason reason, std::string text, int64_t throttledEndMs = 0);
    // The JSON object's usable values, or nullopt (with `why`) when the text is not a JSON
    // object of at most kMaxDocumentDepth levels. A value of another kind (null, an array,
    // an object) is left out and named in `problems` (at most kMaxDocumentProblems).
    static constexpr int kMaxDocumentDepth = 16;
    static constexpr size_t kMaxDocumentProblems = 8;
    // The largest document a fetch takes.
    static constexpr size_t kMaxDocumentBytes = 256 << 10;
    static std::optional<std::map<std::string, Value>> ParseDocument(const std::string& text,
                                                                     std::vector<std::string>* problems = nullptr,
                                                                     std::string* why = nullptr);

protected:
    mutable std::mutex mutex_;
    std::map<std::string, Value> defaults_, fetched_, active_;
    ConfigInfo info_;
};

// Tests: fetches end when the test says, with the values and outcome it sets.
class ScriptedRemoteConfig : public RemoteConfigStore {
public:
    void FetchAsync(double, std::function<void(TaskStatus)> done) override { pending_ = std::move(done); }
    bool IsConfigured() const override { return true; }
    bool fetchPending() const { return bool(pending_); }
    void CompleteFetch(TaskStatus task) {
        auto done = std::move(pending_);
        pending_ = nullptr;
        if (done) done(task);
    }

private:
    std::function<void(TaskStatus)> pending_;
};

}  // namespace sdk::remote_config
