/*
 * Serves configuration values by key, a remote one over its default, with a desktop backend that
 * downloads the document on a worker thread. A download passes through ParseDocument into
 * fetched_, and callers see it only after ActivateAsync copies it to active_. The worker and the
 * callers share these maps and info_, so mutex_ guards them. ConfigValue converts a stored value
 * only when asked and gives nullopt when it cannot.
 */
#include "sdk/remote_config/RemoteConfigService.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "sdk/core/Worker.h"
#include "sdk/net/Http.h"
#include "sdk/settings/ServiceSettings.h"

namespace sdk::remote_config {

namespace {
// Succeeds only when strtod consumes the whole string: "20" gives 20, while "20s" and "" fail. An
// overflowing number passes as infinity, so a caller that needs a finite value must check.
bool ParseWhole(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

class DesktopRemoteConfig : public RemoteConfigStore {
public:
    // The settings are read once here, so a changed URL or timeout reaches only a newly created
    // backend.
    DesktopRemoteConfig()
        : url_(settings::Text("remote_config_url")),
          timeout_(settings::Number("remote_config_timeout", 10, 0.05, 120)),
          worker_("remote_config") {
        if (!url_.empty() && !net::IsSupportedUrl(url_)) {
            eng::Log::Error(
                "setting remote_config_url must be an http, https or file URL; remote values are "
                "off");
            url_.clear();
        }
    }
    // Raised before the members are destroyed, so a download in progress can see it while worker_
    // is being stopped.
    ~DesktopRemoteConfig() override { cancel_ = true; }
    bool IsConfigured() const override { return !url_.empty(); }

    void FetchAsync(double, std::function<void(TaskStatus)> done) override {
        if (url_.empty()) {
            // Here done runs on the caller's thread, before FetchAsync returns.
            if (done) done(TaskStatus::Canceled);
            return;
        }
        {
            // The lock ends before the job is posted, and done is later called without it, so done
            // may use GetValue or ActivateAsync without deadlock.
            std::lock_guard<std::mutex> lock(mutex_);
            info_.lastFetchStatus = LastFetchStatus::Pending;
        }
        worker_.Post([this, done = std::move(done)] {
            const net::Response r = net::Get(url_, timeout_, &cancel_, kMaxDocumentBytes);
            TaskStatus task = TaskStatus::Faulted;
            // Tested before ok() so that a 429 is recorded as Throttled with an end time. The wait
            // is at least one second: a retryAfter of 0 gives now + 1000 ms, 30 gives now + 30000
            // ms.
            if (r.status == 429) {
                FetchFailed(FetchFailureReason::Throttled, "throttled",
                            NowMs() + int64_t(std::max(1.0, r.retryAfter) * 1000));
            } else if (!r.ok()) {
                FetchFailed(FetchFailureReason::Error, r.error);
            } else {
                std::vector<std::string> problems;
                std::string why;
                if (auto values = ParseDocument(r.body, &problems, &why)) {
                    FetchSucceeded(std::move(*values), NowMs(), std::move(problems));
                    task = TaskStatus::Completed;
                } else {
                    FetchFailed(FetchFailureReason::Invalid, "the document is not a JSON object (" + why + ")");
                }
            }
            if (done) done(task);
        });
    }

private:
    std::string url_;
    double timeout_;
    std::atomic<bool> cancel_{false};
    Worker worker_;  // last: stopped before the rest goes
};

std::unique_ptr<IRemoteConfig> current;
}  // namespace

std::optional<double> ConfigValue::AsDouble() const {
    if (!v_) return std::nullopt;
    if (auto* d = std::get_if<double>(&*v_)) return *d;
    if (auto* i = std::get_if<int64_t>(&*v_)) return double(*i);
    if (auto* b = std::get_if<bool>(&*v_)) return *b ? 1.0 : 0.0;
    double d = 0;
    if (ParseWhole(std::get<std::string>(*v_), d)) return d;
    return std::nullopt;
}

std::optional<int64_t> ConfigValue::AsLong() const {
    if (!v_) return std::nullopt;
    if (auto* i = std::get_if<int64_t>(&*v_)) return *i;
    if (auto* b = std::get_if<bool>(&*v_)) return *b ? 1 : 0;
    double d = 0;
    if (auto* dd = std::get_if<double>(&*v_))
        d = *dd;
    else if (auto* s = std::get_if<std::string>(&*v_)) {
        // strtoll goes first because a double cannot hold every 64-bit integer: "9007199254740993"
        // keeps its last digit. With "2e1" it stops at the e, and the text is read again as a
        // double, giving 20.
        char* end = nullptr;
        errno = 0;
        const long long ll = std::strtoll(s->c_str(), &end, 10);
        if (!s->empty() && *end == '\0' && errno != ERANGE) return ll;
        if (!ParseWhole(*s, d)) return std::nullopt;
    }
    // Only whole values convert, so 2.5 gives nullopt. The bound lies just under the int64_t
    // maximum of about 9.223e18, which keeps the cast defined.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.2e18) return std::nullopt;
    return int64_t(d);
}

std::optional<std::string> ConfigValue::AsString() const {
    if (!v_) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&*v_)) return *s;
    if (auto* i = std::get_if<int64_t>(&*v_)) return std::to_string(*i);
    if (auto* b = std::get_if<bool>(&*v_)) return std::string(*b ? "true" : "false");
    // The JSON form writes 20.0 as "20.0", where std::to_string would give "20.000000".
    return nlohmann::json(std::get<double>(*v_)).dump();
}

void RemoteConfigStore::SetDefaults(const std::map<std::string, Value>& defaults) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [k, v] : defaults) defaults_[k] = v;
}

void RemoteConfigStore::ActivateAsync() {
    std::lock_guard<std::mutex> lock(mutex_);
    // With nothing fetched yet, the active values stay. Otherwise they are replaced whole, so a
    // key absent from the new document falls back to its default.
    if (!fetched_.empty()) active_ = fetched_;
}

ConfigValue RemoteConfigStore::GetValue(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // An active value hides the default even when it does not convert: remote text "abc" over a
    // default of 20.0 makes AsDouble give nullopt.
    if (auto it = active_.find(key); it != active_.end()) return ConfigValue(it->second);
    if (auto it = defaults_.find(key); it != defaults_.end()) return ConfigValue(it->second);
    return ConfigValue();
}

ConfigInfo RemoteConfigStore::Info() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return info_;
}

void RemoteConfigStore::FetchSucceeded(std::map<std::string, Value> values, int64_t nowMs,
                                       std::vector<std::string> problems) {
    std::lock_guard<std::mutex> lock(mutex_);
    fetched_ = std::move(values);
    info_.documentProblems = std::move(problems);
    info_.lastFetchStatus = LastFetchStatus::Success;
    info_.fetchTime = nowMs;
}

// Leaves fetched_, active_ and fetchTime alone, so the values of an earlier success keep serving.
void RemoteConfigStore::FetchFailed(FetchFailureReason reason, std::string text, int64_t throttledEndMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    info_.failureText = std::move(text);
    info_.lastFetchStatus = LastFetchStatus::Failure;
    info_.lastFetchFailureReason = reason;
    if (reason == FetchFailureReason::Throttled) info_.throttledEndTime = throttledEndMs;
}

std::optional<std::map<std::string, Value>> RemoteConfigStore::ParseDocument(const std::string& text,
                                                                             std::vector<std::string>* problems,
                                                                             std::string* why) {
    nlohmann::json j;
    std::string err;
    if (!eng::ParseJson(text, j, err, kMaxDocumentDepth) || !j.is_object()) {
        // An empty err means the text parsed but is not an object.
        if (why) *why = err.empty() ? "expected an object, got " + eng::DescribeJson(j) : err;
        return std::nullopt;
    }
    std::map<std::string, Value> out;
    size_t skipped = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = it.value();
        if (!v.is_boolean() && !v.is_number() && !v.is_string()) {
            if (problems && ++skipped <= kMaxDocumentProblems)
                problems->push_back("field " + eng::DescribeJson(nlohmann::json(it.key())) +
                                    ": expected a number, text or true/false, got " + eng::DescribeJson(v));
            continue;
        }
        // The unsigned test must precede is_number_integer, which is true for unsigned numbers
        // too: 9223372036854775808 does not fit int64_t and is kept as a double.
        if (v.is_boolean())
            out[it.key()] = v.get<bool>();
        else if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX))
            out[it.key()] = v.get<double>();
        else if (v.is_number_integer())
            out[it.key()] = v.get<int64_t>();
        else if (v.is_number_float())
            out[it.key()] = v.get<double>();
        else if (v.is_string())
            out[it.key()] = v.get<std::string>();
    }
    // With 11 fields skipped, the first 8 are named and this line reports 3 more.
    if (problems && skipped > kMaxDocumentProblems)
        problems->push_back("and " + std::to_string(skipped - kMaxDocumentProblems) + " more fields of other kinds");
    return out;
}

IRemoteConfig& Service() {
    if (!current) current = std::make_unique<DesktopRemoteConfig>();
    return *current;
}

// Destroys the previous service, so references obtained from Service() before this call become
// invalid. After a null service, the next Service() creates a desktop backend.
void SetService(std::unique_ptr<IRemoteConfig> service) { current = std::move(service); }

}  // namespace sdk::remote_config
