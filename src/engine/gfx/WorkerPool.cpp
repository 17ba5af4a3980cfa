#include "engine/gfx/WorkerPool.h"

namespace eng {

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
            fn = fn_;
            jobs = jobs_;
        }
        int job;
        while (Claim(generation, jobs, job)) {
            (*fn)(job);
            if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == jobs) {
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
    if (done_.fetch_add(mine, std::memory_order_acq_rel) + mine == jobs) return;
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return done_.load(std::memory_order_acquire) == jobs; });
}

}  // namespace eng
