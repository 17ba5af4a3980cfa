/*
 * Runs timed jobs from one ordered queue, either on its own thread or, in manual mode, inside
 * RunDue calls. PostAfter inserts under the mutex and wakes the thread, which takes the earliest
 * entry once its time has come. Both routes release the mutex around the job, so a job may post
 * further jobs.
 */
#include "sdk/core/Worker.h"

#include <chrono>
#include <vector>

namespace sdk {

Worker::Worker(std::string name, bool manual) : name_(std::move(name)), manual_(manual) {
    if (!manual_) thread_ = std::thread([this] { Loop(); });
}

Worker::~Worker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

double Worker::Now() const {
    // Callers hold mutex_, since SetManualNow writes this value.
    if (manual_) return manualNow_;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Worker::PostAfter(double seconds, std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The sequence number breaks ties, so equal due times keep posting order; a negative delay
        // counts as 0.
        jobs_.emplace(std::make_pair(Now() + (seconds > 0 ? seconds : 0), ++sequence_), std::move(job));
    }
    wake_.notify_all();
}

void Worker::SetManualNow(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    manualNow_ = seconds;
}

size_t Worker::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}

int Worker::RunDue() {
    int ran = 0;
    while (true) {
        std::function<void()> job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (jobs_.empty() || jobs_.begin()->first.first > Now()) return ran;
            job = std::move(jobs_.begin()->second);
            jobs_.erase(jobs_.begin());
        }
        if (job) job();
        ++ran;
    }
}

void Worker::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        if (jobs_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const double due = jobs_.begin()->first.first;
        const double now = Now();
        if (due > now) {
            // A post ends this wait early, and the loop then looks at the front again, which may
            // be due sooner.
            wake_.wait_for(lock, std::chrono::duration<double>(due - now));
            continue;
        }
        auto job = std::move(jobs_.begin()->second);
        jobs_.erase(jobs_.begin());
        lock.unlock();
        if (job) job();
        lock.lock();
    }
}

}  // namespace sdk
