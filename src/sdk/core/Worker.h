// sdk::Worker: one background thread that runs jobs at a time of the steady clock, the
// way an outside service's own threads deliver its notifications.
//
//     sdk::Worker worker("ads");
//     worker.Post([] { ... });              // soon
//     worker.PostAfter(1.5, [] { ... });    // 1.5 s of real time from now
//
// Jobs due at the same time run in posting order. The destructor stops the thread and
// drops jobs that are not yet due. In manual mode (tests) no thread runs: RunDue(now)
// runs what is due at a steady time the test chooses, so nothing waits for real.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace sdk {

class Worker {
public:
    explicit Worker(std::string name, bool manual = false);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Post(std::function<void()> job) { PostAfter(0, std::move(job)); }
    void PostAfter(double seconds, std::function<void()> job);

    // Manual mode: the clock the delays count from, and running what is due by then.
    void SetManualNow(double seconds);
    int RunDue();
    bool manual() const { return manual_; }
    size_t pending() const;

private:
    void Loop();
    double Now() const;

    std::string name_;
    bool manual_;
    double manualNow_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<std::pair<double, long>, std::function<void()>> jobs_;
    long sequence_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace sdk
