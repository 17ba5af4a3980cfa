/*
 * Run publishes a batch under mutex_, wakes the workers, then takes jobs alongside them. Caller
 * and workers draw job numbers from the same atomic next_ through Claim and count finished ones in
 * done_. The caller sleeps on finished_ only if jobs are still running when the numbers run out.
 * fn_ points at the caller's function, so Run must not return before done_ reaches jobs.
 */
#include "engine/gfx/WorkerPool.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace eng {

int WorkerPool::AllowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

int WorkerPool::ChooseThreads(const char* env, int allowedCpus, int cap) {
    if (env && *env) {
        int n = 0;
        const char* end = env + std::strlen(env);
        const auto [at, ec] = std::from_chars(env, end, n);
        // The whole text must parse: "8x" stops short of end and is rejected. "200" gives 64, and
        // cap does not limit an override.
        if (ec == std::errc() && at == end && n > 0) return std::min(n, kMaxThreads);
        static bool told = false;
        if (!told) Log::Error("SCRUBLA_THREADS: expected a positive number of threads, got \"", env, "\"");
        told = true;
    }
    return std::clamp(allowedCpus, 1, std::max(1, cap));
}

int WorkerPool::DefaultThreads(int cap) { return ChooseThreads(std::getenv("SCRUBLA_THREADS"), AllowedCpus(), cap); }

WorkerPool::WorkerPool(int threads) {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

bool WorkerPool::Claim(uint32_t generation, int jobs, int& job) {
    uint64_t cur = next_.load(std::memory_order_relaxed);
    for (;;) {
        if (uint32_t(cur >> 32) != generation || int(uint32_t(cur)) >= jobs) return false;
        // Adding 1 steps the job number and leaves the generation alone. On failure cur is
        // reloaded, so both halves are checked again before the next try.
        if (next_.compare_exchange_weak(cur, cur + 1, std::memory_order_acq_rel)) {
            job = int(uint32_t(cur));
            return true;
        }
    }
}

void WorkerPool::Work() {
    uint32_t seen = 0;
    for (;;) {
        const std::function<void(int)>* fn;
        int jobs;
        uint32_t generation;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation = generation_;
            // If this worker wakes after Run has returned, the pointer is stale, but Claim then
            // fails before it is used.
            fn = fn_;
            jobs = jobs_;
        }
        int job;
        while (Claim(generation, jobs, job)) {
            (*fn)(job);
            if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == jobs) {
                // Without the lock the notify could fall between the caller's check of done_ and
                // its sleep, and be lost.
                std::lock_guard<std::mutex> lock(mutex_);
                finished_.notify_one();
            }
        }
    }
}

void WorkerPool::Run(int jobs, const std::function<void(int job)>& fn) {
    if (jobs <= 0) return;
    if (workers_.empty() || jobs == 1) {
        for (int j = 0; j < jobs; ++j) fn(j);
        return;
    }
    uint32_t generation;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        generation = ++generation_;
        fn_ = &fn;
        jobs_ = jobs;
        done_.store(0, std::memory_order_relaxed);
        next_.store(uint64_t(generation) << 32, std::memory_order_release);
    }
    wake_.notify_all();
    int job;
    int mine = 0;
    while (Claim(generation, jobs, job)) {
        fn(job);
        ++mine;
    }
    // With 32 jobs and 10 run here, 22 already counted means no wait; otherwise the worker that
    // brings done_ to 32 notifies.
    if (done_.fetch_add(mine, std::memory_order_acq_rel) + mine == jobs) return;
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return done_.load(std::memory_order_acquire) == jobs; });
}

}  // namespace eng
