// WorkerPool: a few persistent threads that run numbered jobs of one call together.
//
//     eng::WorkerPool pool(4);                      // the caller plus 3 workers
//     pool.Run(32, [&](int job) { DrawBand(job); });  // returns when all 32 are done
// Jobs are handed out one at a time in any order and on any thread, the caller's too, so
// a job must only write what belongs to it. Run is for one thread at a time (the frame
// renderer's); it is not re-entrant. With one thread Run simply loops on the caller.
// Memory written by the jobs is visible to the caller when Run returns.
// How many threads: DefaultThreads() counts the CPUs the process may run on (its affinity
// mask, so `taskset -c 3` means one), and SCRUBLA_THREADS=N overrides that.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threadCount() const { return int(workers_.size()) + 1; }

    // SCRUBLA_THREADS when set, else the CPUs of the affinity mask, at most `cap`.
    static int DefaultThreads(int cap);
    // The rule itself: `env` is the variable's text (null when unset). An override is
    // honoured up to kMaxThreads; a value that is not a positive number is reported once
    // and ignored.
    static int ChooseThreads(const char* env, int allowedCpus, int cap);
    static int AllowedCpus();
    static constexpr int kMaxThreads = 64;
    void Run(int jobs, const std::function<void(int job)>& fn);

private:
    void Work();
    // Takes the next job of `generation`; false when none is left or a newer Run began.
    bool Claim(uint32_t generation, int jobs, int& job);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    // Generation in the high half, next job in the low half: a worker that wakes late can
    // never take a job of a later Run with the function of an earlier one.
    std::atomic<uint64_t> next_{0};
    std::atomic<int> done_{0};
    const std::function<void(int)>* fn_ = nullptr;
    int jobs_ = 0;
    uint32_t generation_ = 0;
    bool stop_ = false;
};

}  // namespace eng
