/*
 * Append writes a record to the log and, with a collector set, to the outbox; the upload thread
 * posts lines from the outbox's front and then rewrites the file without them. fileMutex_ guards
 * both files, wakeMutex_ guards stop_ and pendingUpload_, and the two are never held together.
 * Delivery is at least once: a run that ends between a successful POST and the rewrite sends those
 * lines again.
 */
#include "sdk/analytics/EventSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "sdk/net/Http.h"

namespace sdk::analytics {

namespace {
std::string UtcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    // The part below one second: 1234567 ms gives 567, printed as ".567".
    const int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}

// A missing file reads as no lines, so callers need no check for it.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(line);
    return lines;
}
}  // namespace

EventSink::EventSink(Options options) : options_(std::move(options)) {
    if (!options_.collectorUrl.empty() && !options_.manualUpload) {
        pendingUpload_ = OutboxLines() > 0;  // what an earlier run could not send
        uploader_ = std::thread([this] { UploadLoop(); });
    }
}

EventSink::~EventSink() {
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        // Set under the mutex so the loop cannot test the flag, miss the notify and then sleep on,
        // which would hang the join.
        stop_ = true;
    }
    cancel_ = true;
    wake_.notify_all();
    if (uploader_.joinable()) uploader_.join();
}

std::string EventSink::LogPath() const {
    return options_.dir + "/analytics.jsonl";
}
std::string EventSink::OutboxPath() const {
    return options_.dir + "/analytics-outbox.jsonl";
}

// O_NOFOLLOW refuses a path that ends in a symbolic link, and the mode counts only when the file
// is created. A short write is reported as failure.
bool EventSink::AppendLine(const std::string& path, const std::string& line) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const std::string text = line + "\n";
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

void EventSink::Append(const std::string& kind, const std::string& user, const std::string& name,
                       const std::vector<Parameter>& parameters) {
    nlohmann::ordered_json j;
    j["time"] = UtcNow();
    j["user"] = user;
    j["kind"] = kind;
    j["name"] = name;
    j["params"] = nlohmann::ordered_json::object();
    for (const auto& p : parameters) j["params"][p.name] = p.value;
    // Indent -1 keeps the record on one line, which the line-based outbox relies on. The replace
    // handler substitutes invalid UTF-8, where the default would throw.
    const std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        if (options_.dir.empty()) return;
        std::error_code ec;
        const auto size = std::filesystem::file_size(LogPath(), ec);
        // The 1 is the newline. With maxBytes 4096 and a file of 4000, a 95-byte line still fits
        // and a 96-byte line moves the file away first. A missing file sets ec and skips this.
        if (!ec && size + line.size() + 1 > options_.maxBytes)
            std::filesystem::rename(LogPath(), LogPath() + ".1", ec);
        // Static, so one failure is logged per process, whatever the number of sinks.
        static bool warned = false;
        if (!AppendLine(LogPath(), line) && !warned) {
            warned = true;
            eng::Log::Error("analytics: cannot write ", LogPath());
        }
        if (!options_.collectorUrl.empty()) AppendLine(OutboxPath(), line);
    }
    if (uploader_.joinable()) {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        pendingUpload_ = true;
        wake_.notify_all();
    }
}

size_t EventSink::OutboxLines() const {
    std::lock_guard<std::mutex> lock(fileMutex_);
    return ReadLines(OutboxPath()).size();
}

bool EventSink::UploadOnce() {
    std::vector<std::string> batch;
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        batch = ReadLines(OutboxPath());
    }
    if (batch.empty()) return true;
    // The oldest lines go first; 450 waiting lines with batchLines 200 take three calls: 200, 200
    // and 50.
    if (batch.size() > options_.batchLines) batch.resize(options_.batchLines);
    std::string body;
    for (const auto& l : batch) body += l + "\n";
    // Posted without fileMutex_, so Append can go on writing meanwhile.
    const net::Response r = net::Post(options_.collectorUrl, body, "application/x-ndjson",
                                      options_.timeoutSeconds, &cancel_);
    if (!r.ok()) return false;
    // Only this thread takes lines off the front, so the first batch.size() are the ones sent.
    std::lock_guard<std::mutex> lock(fileMutex_);
    // Read again because Append may have added lines during the POST. If 200 were sent and 3 came
    // in, 203 are read and the last 3 stay.
    std::vector<std::string> all = ReadLines(OutboxPath());
    all.erase(all.begin(), all.begin() + std::min(all.size(), batch.size()));
    const std::string tmp = OutboxPath() + ".tmp";
    std::error_code ec;
    // AppendLine adds to an existing file, so a leftover from an interrupted rewrite would bring
    // old lines back.
    std::filesystem::remove(tmp, ec);
    for (const auto& l : all) AppendLine(tmp, l);
    // With no lines left no temporary file was written, so there is nothing to rename.
    if (all.empty())
        std::filesystem::remove(OutboxPath(), ec);
    else
        std::filesystem::rename(tmp, OutboxPath(), ec);
    return true;
}

void EventSink::UploadLoop() {
    using namespace std::chrono;
    double backoff = 0;
    bool warned = false;
    std::unique_lock<std::mutex> lock(wakeMutex_);
    while (!stop_) {
        if (!pendingUpload_) {
            wake_.wait(lock, [&] { return stop_ || pendingUpload_; });
            continue;
        }
        // A short gather so a burst of events travels as one batch.
        wake_.wait_for(lock, duration<double>(backoff > 0 ? backoff : 1.0), [&] { return stop_; });
        // The wait above ends early only for stop_, so new records do not cut the back-off short.
        if (stop_) break;
        // Cleared before the upload, so a record appended during it sets the flag again and is not
        // overlooked.
        pendingUpload_ = false;
        lock.unlock();
        bool ok = UploadOnce();
        const bool more = ok && OutboxLines() > 0;
        lock.lock();
        if (ok) {
            backoff = 0;
            warned = false;
            pendingUpload_ = pendingUpload_ || more;
        } else {
            // Successive failures wait 2, 4, 8 and so on up to 256, then 300 seconds; the lower
            // bound turns the initial 0 into 2.
            backoff = std::clamp(backoff * 2, 2.0, 300.0);
            pendingUpload_ = true;
            if (!warned) {
                warned = true;
                eng::Log::Warning("analytics: collector not reachable; events kept in ",
                                  OutboxPath());
            }
        }
    }
}

}  // namespace sdk::analytics
