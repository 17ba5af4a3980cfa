/*
 * Appends each record to a local log and, with a collector set, to an outbox that is sent in
 * batches. Append runs on the caller's thread and wakes UploadLoop, which calls UploadOnce on the
 * worker thread. fileMutex_ guards the files, the id counter and the two positions; wakeMutex_
 * guards the flags that the worker, Append, Flush and the destructor share. The two locks are
 * never held together, and neither is held during a POST.
 */
#include "sdk/analytics/EventSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/Log.h"
#include "sdk/net/Http.h"

namespace sdk::analytics {

namespace {

// Accepted lines are cut off the outbox's front once this many have gathered (or all
// are sent); until then a restart sends them again, under the same ids.
constexpr uint64_t kCutEvery = 256 << 10;
constexpr size_t kChunk = 64 << 10;

std::string UtcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so the two agree: 5250 ms after the epoch
    // ends in "05.250Z".
    const int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}

// 96 random bits: two runs (or two devices) never share a prefix in practice.
std::string RandomPrefix() {
    std::random_device rd;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08x%08x%08x", unsigned(rd()), unsigned(rd()), unsigned(rd()));
    return buf;
}

int OpenForReading(const std::string& path) {
    // O_NOFOLLOW refuses a symbolic link in the file's place, and O_NONBLOCK keeps the open from
    // waiting for a writer if the path is a FIFO.
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

uint64_t FileSize(const std::string& path) {
    struct stat st {};
    // A missing file, a link or anything else that is not a regular file counts as empty.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
}

// Whole lines from byte `offset` on: at most `maxLines` and `maxBytes` (but at least one
// line). Returns the bytes they take; a last line without its newline (a run that died
// mid-write) is not taken.
uint64_t ReadBatch(const std::string& path, uint64_t offset, size_t maxLines, size_t maxBytes, std::string& out) {
    out.clear();
    const int fd = OpenForReading(path);
    if (fd < 0) return 0;
    std::string chunk(kChunk, '\0');
    // `taken` is the end of the last whole line accepted, as an index into `out`; the bytes after
    // it are a line still being gathered.
    size_t lines = 0, taken = 0;
    uint64_t at = offset;
    while (lines < maxLines) {
        const ssize_t n = ::pread(fd, chunk.data(), chunk.size(), off_t(at));
        if (n <= 0) break;
        out.append(chunk.data(), size_t(n));
        at += uint64_t(n);
        for (size_t nl; lines < maxLines && (nl = out.find('\n', taken)) != std::string::npos;) {
            // The first line is exempt, or one longer than maxBytes would block the outbox for
            // good. With maxBytes 100 and lines of 60 bytes, the second would end at 120, so only
            // 60 bytes are taken.
            if (lines > 0 && nl + 1 > maxBytes) break;
            taken = nl + 1;
            ++lines;
        }
        // The unfinished or refused line already reaches past maxBytes, so reading on could not
        // add it.
        if (taken < out.size() && lines > 0 && out.size() > maxBytes) break;
    }
    ::close(fd);
    out.resize(taken);
    return taken;
}

size_t CountLines(const std::string& path, uint64_t from, uint64_t to) {
    const int fd = OpenForReading(path);
    if (fd < 0) return 0;
    std::string chunk(kChunk, '\0');
    size_t lines = 0;
    for (uint64_t at = from; at < to;) {
        // The read is clipped to `to`, so newlines beyond the range are not counted.
        const ssize_t n = ::pread(fd, chunk.data(), size_t(std::min<uint64_t>(kChunk, to - at)), off_t(at));
        if (n <= 0) break;
        lines += size_t(std::count(chunk.data(), chunk.data() + n, '\n'));
        at += uint64_t(n);
    }
    ::close(fd);
    return lines;
}

// The position just past the first newline at or after `from`, or the end.
uint64_t NextLineStart(const std::string& path, uint64_t from) {
    // In "ab\ncd\n", 1 gives 3, but 3 gives 6: a start that is already a line's first byte skips
    // that line.
    const int fd = OpenForReading(path);
    if (fd < 0) return from;
    std::string chunk(kChunk, '\0');
    uint64_t at = from;
    while (true) {
        const ssize_t n = ::pread(fd, chunk.data(), chunk.size(), off_t(at));
        if (n <= 0) break;
        const char* nl = static_cast<const char*>(std::memchr(chunk.data(), '\n', size_t(n)));
        if (nl) {
            at += uint64_t(nl - chunk.data()) + 1;
            break;
        }
        at += uint64_t(n);
    }
    ::close(fd);
    return at;
}

}  // namespace

EventSink::EventSink(Options options) : options_(std::move(options)), idPrefix_(RandomPrefix()) {
    if (!options_.collectorUrl.empty()) {
        // A line cut short by a run that died mid-write is ended, so the next one starts clean.
        const uint64_t size = FileSize(OutboxPath());
        if (size > 0) {
            std::string last;
            // Reads only the final byte. ReadBatch returns it only if it is a newline, so an empty
            // result means a cut line, and appending "" adds just the missing newline.
            ReadBatch(OutboxPath(), size - 1, 1, 1, last);
            if (last.empty()) AppendLine(OutboxPath(), "");
        }
    }
    // Started after the repair above, which touches the outbox without the lock.
    if (!options_.collectorUrl.empty() && !options_.manualUpload) {
        pendingUpload_ = OutboxLines() > 0;  // what an earlier run could not send
        uploader_ = std::thread([this] { UploadLoop(); });
    }
}

EventSink::~EventSink() {
    {
        // Set under the lock so the worker cannot test stop_, miss the notification and then sleep
        // on.
        std::lock_guard<std::mutex> lock(wakeMutex_);
        stop_ = true;
    }
    cancel_ = true;
    wake_.notify_all();
    if (uploader_.joinable()) uploader_.join();
    std::lock_guard<std::mutex> lock(fileMutex_);
    // Accepted lines that still sit in the file go now; otherwise the next run, which starts at
    // the file's first byte, would send them again.
    if (sentTo_ > frontAt_) CutOutboxFront(sentTo_);
}

std::string EventSink::LogPath() const { return options_.dir + "/analytics.jsonl"; }
std::string EventSink::OutboxPath() const { return options_.dir + "/analytics-outbox.jsonl"; }

bool EventSink::AppendLine(const std::string& path, const std::string& line) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    // Line and newline go out in one write; a short write counts as failure.
    const std::string text = line + "\n";
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

void EventSink::CutOutboxFront(uint64_t at) {
    if (at <= frontAt_) return;
    const std::string path = OutboxPath();
    // Turns a position into an offset in the present file: with frontAt_ 1000 and `at` 1600, the
    // first 600 bytes go.
    const uint64_t from = at - frontAt_;
    frontAt_ = at;
    // Nothing would remain, so the file is removed; the next AppendLine creates it again, and its
    // first byte then has position frontAt_.
    if (from >= FileSize(path)) {
        ::unlink(path.c_str());
        return;
    }
    // The rest is copied a chunk at a time into a file of its own, which then takes the
    // outbox's place: the outbox is whole on disk at every moment.
    std::string tmp = path + ".tmp-XXXXXX";
    // Created beside the outbox, so the rename stays within one directory and replaces the file in
    // one step.
    const int out = ::mkostemp(tmp.data(), O_CLOEXEC);
    const int in = OpenForReading(path);
    bool ok = out >= 0 && in >= 0;
    std::string chunk(kChunk, '\0');
    for (uint64_t pos = from; ok;) {
        const ssize_t n = ::pread(in, chunk.data(), chunk.size(), off_t(pos));
        if (n < 0) ok = false;
        if (n <= 0) break;
        ok = ::write(out, chunk.data(), size_t(n)) == n;
        pos += uint64_t(n);
    }
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return;
    ::unlink(tmp.c_str());
    // The front stays; its lines go out again under the same ids.
    frontAt_ = at - from;
}

void EventSink::CapOutbox(size_t adding) {
    const std::string path = OutboxPath();
    const uint64_t size = FileSize(path);
    // Called before the new line is appended, so `adding` counts it, newline included.
    if (size + adding <= options_.outboxMaxBytes) return;
    // The older half goes, cut at a line's end; the newer half and this line stay.
    const uint64_t keep = options_.outboxMaxBytes / 2;
    // With a cap of 4194304, a size of 4194000 and 400 to add, the search for a line's end starts
    // at 4194000 - 2097152 = 2096848.
    const uint64_t cut = size > keep ? NextLineStart(path, size - keep) : 0;
    const uint64_t unsentFrom = sentTo_ > frontAt_ ? sentTo_ - frontAt_ : 0;
    // Only lines not yet accepted count as lost: if 100 bytes were sent and the cut is at 300,
    // those from 100 to 300 count; if 500 were sent, none do.
    const size_t dropped = cut > unsentFrom ? CountLines(path, unsentFrom, cut) : 0;
    CutOutboxFront(frontAt_ + cut);
    // Keeps sentTo_ from falling behind the front; UploadOnce subtracts the two as unsigned
    // numbers.
    sentTo_ = std::max(sentTo_, frontAt_);
    if (dropped > 0)
        eng::Log::Warning("analytics: ", path, " holds more than ", options_.outboxMaxBytes,
                          " bytes the collector has not taken; its oldest ", dropped, " lines are dropped");
}

void EventSink::Append(const std::string& kind, const std::string& user, const std::string& name,
                       const std::vector<Parameter>& parameters) {
    nlohmann::ordered_json j;
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        j["id"] = idPrefix_ + "-" + std::to_string(++sequence_);
    }
    j["time"] = UtcNow();
    j["user"] = user;
    j["kind"] = kind;
    j["name"] = name;
    j["params"] = nlohmann::ordered_json::object();
    for (const auto& p : parameters) j["params"][p.name] = p.value;
    // Compact output escapes line breaks inside strings, so a record stays on one line. Invalid
    // UTF-8 is replaced; the default handler would throw.
    const std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        if (options_.dir.empty()) return;
        std::error_code ec;
        const auto size = std::filesystem::file_size(LogPath(), ec);
        // A missing log sets ec and skips the move. With maxBytes 4194304 and a log of 4194000, a
        // line of 303 bytes plus newline still fits, while one of 304 moves the file first.
        if (!ec && size + line.size() + 1 > options_.maxBytes) std::filesystem::rename(LogPath(), LogPath() + ".1", ec);
        // Static, so the error is logged once per process, not once per sink.
        static bool warned = false;
        if (!AppendLine(LogPath(), line) && !warned) {
            warned = true;
            eng::Log::Error("analytics: cannot write ", LogPath());
        }
        if (!options_.collectorUrl.empty()) {
            CapOutbox(line.size() + 1);
            AppendLine(OutboxPath(), line);
        }
    }
    // Done after the line is in the outbox, so the woken worker finds it there.
    if (uploader_.joinable()) {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        pendingUpload_ = true;
        wake_.notify_all();
    }
}

size_t EventSink::OutboxLines() const {
    std::lock_guard<std::mutex> lock(fileMutex_);
    // Accepted lines may still be in the file until the next cut; counting starts after them.
    const uint64_t from = sentTo_ > frontAt_ ? sentTo_ - frontAt_ : 0;
    return CountLines(OutboxPath(), from, FileSize(OutboxPath()));
}

bool EventSink::UploadOnce() {
    std::string body;
    uint64_t from = 0, to = 0;
    {
        // The lock covers only the read, so Append can write during the POST. `from` and `to` are
        // positions, not offsets, and stay valid if CapOutbox cuts the file meanwhile.
        std::lock_guard<std::mutex> lock(fileMutex_);
        from = sentTo_;
        to = from + ReadBatch(OutboxPath(), from - frontAt_, options_.batchLines, options_.batchBytes, body);
    }
    if (body.empty()) return true;
    const net::Response r = net::Post(options_.collectorUrl, body, "application/x-ndjson", options_.timeoutSeconds,
                                      &cancel_, kMaxReplyBytes);
    // sentTo_ has not moved, so the next call starts from the same place.
    if (!r.ok()) return false;
    std::lock_guard<std::mutex> lock(fileMutex_);
    // CapOutbox may have moved sentTo_ on during the POST: if `to` is 500 and it now stands at
    // 900, it must not go back.
    sentTo_ = std::max(sentTo_, to);
    // A cut copies the rest of the file, so it waits for 262144 accepted bytes, unless everything
    // is sent and the file can simply be removed.
    if (sentTo_ - frontAt_ >= kCutEvery || sentTo_ - frontAt_ >= FileSize(OutboxPath())) CutOutboxFront(sentTo_);
    return true;
}

bool EventSink::Flush(double seconds) {
    if (options_.collectorUrl.empty()) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Without a worker the caller sends the batches itself; the deadline is checked between
    // batches, not during one.
    if (!uploader_.joinable()) {
        while (OutboxLines() > 0 && std::chrono::steady_clock::now() < deadline)
            if (!UploadOnce()) return false;
        return OutboxLines() == 0;
    }
    std::unique_lock<std::mutex> lock(wakeMutex_);
    flushNow_ = true;
    // Makes the worker do a round even if it was idle; otherwise the wait below would count as
    // settled at once.
    pendingUpload_ = true;
    const int failuresBefore = failures_;
    wake_.notify_all();
    // The wait ends at the first new failure, since a collector that is down should not use up the
    // whole time, or when no upload is running or due.
    const bool settled = wake_.wait_until(
        lock, deadline, [&] { return failures_ != failuresBefore || (!uploading_ && !pendingUpload_); });
    flushNow_ = false;
    if (!settled && uploading_) cancel_ = true;  // the run ends; a POST in flight may not keep it
    lock.unlock();
    return OutboxLines() == 0;
}

// Each round waits, sends one batch without the lock, then updates the flags. After a failure the
// wait is the back-off; new events do not shorten it, only stop_ or Flush does.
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
        wake_.wait_for(lock, duration<double>(backoff > 0 ? backoff : 1.0), [&] { return stop_ || flushNow_; });
        if (stop_) break;
        // Cleared before the upload, so an Append during the POST sets it again and its line gets
        // another round.
        pendingUpload_ = false;
        uploading_ = true;
        lock.unlock();
        const bool ok = UploadOnce();
        // One batch may not empty the outbox; what is left asks for another round.
        const bool more = ok && OutboxLines() > 0;
        lock.lock();
        uploading_ = false;
        if (ok) {
            backoff = 0;
            warned = false;
            pendingUpload_ = pendingUpload_ || more;
        } else {
            // Successive failures give 2, 4, 8 and so on to 256, then 300 seconds; a success
            // resets it to 0.
            backoff = std::clamp(backoff * 2, 2.0, 300.0);
            pendingUpload_ = true;
            ++failures_;
            // One warning per outage, as a success clears the flag; an upload ended by cancel_ is
            // not reported.
            if (!warned && !cancel_) {
                warned = true;
                eng::Log::Warning("analytics: collector not reachable; events kept in ", OutboxPath());
            }
        }
        // Lets a waiting Flush check the flags and the failure count after each round.
        wake_.notify_all();
    }
}

}  // namespace sdk::analytics
