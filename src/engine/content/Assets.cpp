#include "engine/content/Assets.h"

#include <sched.h>

#include <algorithm>

#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace eng::Assets {
namespace {
using Key = std::pair<std::type_index, std::string>;

// One read ahead. The holder handed out owns it; the worker keeps it while busy with it.
struct Pending {
    explicit Pending(Key k) : key(std::move(k)) {}
    Key key;
    BackgroundRead read;
    enum class Stage { Queued, Working, Worked, Finished };
    std::mutex m;
    std::condition_variable worked;
    Stage stage = Stage::Queued;
    std::shared_ptr<void> asset;  // once finished (null when it failed)
};

// The worker: one thread, started with the first read, that works the queue in order.
// It runs at idle priority, so on one core it takes only the time the main loop leaves.
class Worker {
public:
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    // `soon`: ahead of the reads that may wait (the hidden images').
    void Push(const std::shared_ptr<Pending>& p, bool soon) {
        {
            std::lock_guard<std::mutex> lock(m_);
            (soon ? queue_ : later_).push_back(p);
            if (!thread_.joinable() && (idle || released_)) thread_ = std::thread([this] { Loop(); });
        }
        wake_.notify_one();
    }
    // At normal priority the worker waits for the first frame to be shown: until then it
    // would only slow the launch down on a machine of one core.
    void Release() {
        std::lock_guard<std::mutex> lock(m_);
        if (released_) return;
        released_ = true;
        if (!thread_.joinable() && !(queue_.empty() && later_.empty())) thread_ = std::thread([this] { Loop(); });
    }
    std::vector<std::shared_ptr<Pending>> TakeDone() {
        std::lock_guard<std::mutex> lock(m_);
        return std::exchange(done_, {});
    }
    bool idle = true;

private:
    void Loop() {
        sched_param param{};
        if (idle) sched_setscheduler(0, SCHED_IDLE, &param);  // best effort: a normal thread otherwise
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty() || !later_.empty(); });
            if (stop_) return;
            auto& from = queue_.empty() ? later_ : queue_;
            std::shared_ptr<Pending> p = from.front().lock();
            from.pop_front();
            if (!p) continue;  // nobody holds it any more
            lock.unlock();
            bool mine = false;
            {
                std::lock_guard<std::mutex> own(p->m);
                if (p->stage == Pending::Stage::Queued) p->stage = Pending::Stage::Working, mine = true;
            }
            if (mine) {
                try {
                    if (p->read.work) p->read.work();
                } catch (const std::exception&) {
                    // finish() sees what work() left and says the asset could not be made
                }
                {
                    std::lock_guard<std::mutex> own(p->m);
                    p->stage = Pending::Stage::Worked;
                }
                p->worked.notify_all();
            }
            lock.lock();
            if (mine) done_.push_back(std::move(p));
        }
    }
    std::mutex m_;
    std::condition_variable wake_;
    std::deque<std::weak_ptr<Pending>> queue_, later_;
    std::vector<std::shared_ptr<Pending>> done_;
    bool stop_ = false;
    bool released_ = false;
    std::thread thread_;
};

struct Deferred {
    uint64_t id;
    Key key;
    std::shared_ptr<void> holder;
    std::function<void(std::shared_ptr<void>)> assign;
    std::function<Want()> want;
};

struct State {
    std::string contentDir = "content";
    std::vector<Deferred> deferred;
    uint64_t lastDeferred = 0;
    bool deferHooked = false;
    std::map<std::type_index, AnyLoader> loaders;
    std::map<std::type_index, BackgroundPlanner> planners;
    std::map<Key, std::weak_ptr<void>> cache;
    std::map<Key, std::weak_ptr<Pending>> pending;
    uint64_t work = 0;
    bool hooked = false;
    long deliveries = 0;
    Worker worker;  // last: it stops before the maps it may not touch anyway go
};
State& S() {
    static State s;
    return s;
}

// Drops the pending entry of p (and not of a newer read of the same path).
void Forget(const Pending& p) {
    auto& pending = S().pending;
    const auto it = pending.find(p.key);
    if (it == pending.end()) return;
    const auto live = it->second.lock();
    if (!live || live.get() == &p) pending.erase(it);
}

// On the main thread: the read's result made into the asset and cached.
void Finish(Pending& p) {
    if (p.stage == Pending::Stage::Finished) return;
    p.stage = Pending::Stage::Finished;
    std::string why;
    try {
        p.asset = p.read.finish ? p.read.finish(why) : nullptr;
    } catch (const std::exception&) {
        p.asset = nullptr;
    }
    p.read = {};  // what work() decoded is either the asset now or not needed
    auto& s = S();
    if (p.asset) {
        ++s.work;
        if (auto live = s.cache[p.key].lock())
            p.asset = live;  // loaded meanwhile: the one everybody already has
        else
            s.cache[p.key] = p.asset;
    }
    Forget(p);
}

// A Load that needs the asset now: the worker's result, waited for, or the work done here.
std::shared_ptr<void> TakeOver(const std::shared_ptr<Pending>& p) {
    std::unique_lock<std::mutex> lock(p->m);
    if (p->stage == Pending::Stage::Queued) {
        p->stage = Pending::Stage::Working;
        lock.unlock();
        try {
            if (p->read.work) p->read.work();
        } catch (const std::exception&) {
        }
        lock.lock();
        p->stage = Pending::Stage::Worked;
    }
    p->worked.wait(lock, [&] { return p->stage != Pending::Stage::Working; });
    Finish(*p);
    return p->asset;
}
}  // namespace

void SetContentDir(const std::string& dir) {
    S().contentDir = dir;
    // Keys are relative to the content folder, so entries from the old one would answer for the
    // wrong files.
    S().cache.clear();
}

const std::string& ContentDir() { return S().contentDir; }

std::string Resolve(const std::string& contentPath, std::string* err) {
    auto fail = [&](const char* why) {
        if (err) *err = why;
        return std::string();
    };
    if (contentPath.empty()) return fail("empty content path");
    const std::filesystem::path p(contentPath);
    if (p.is_absolute()) return fail("content paths are relative to the content folder");
    // Compares whole path parts, so "a..b.png" passes while "art/../x.png" is refused.
    for (const auto& part : p)
        if (part == "..") return fail("content paths may not contain \"..\"");
    return (std::filesystem::path(S().contentDir) / p).lexically_normal().string();
}

void RegisterLoader(std::type_index type, AnyLoader loader) { S().loaders[type] = std::move(loader); }

bool HasLoader(std::type_index type) { return S().loaders.count(type) != 0; }

std::shared_ptr<void> Load(std::type_index type, const std::string& contentPath, std::string* err) {
    std::string why;
    auto report = [&]() -> std::shared_ptr<void> {
        if (err)
            *err = why;
        else
            Log::Error("asset ", contentPath, ": ", why);
        return nullptr;
    };
    auto& s = S();
    auto loader = s.loaders.find(type);
    if (loader == s.loaders.end()) {
        why = "no loader for this kind of asset";
        return report();
    }
    const auto key = std::make_pair(type, contentPath);
    if (auto it = s.cache.find(key); it != s.cache.end())
        if (auto live = it->second.lock()) return live;
    if (auto it = s.pending.find(key); it != s.pending.end())
        if (auto p = it->second.lock())
            if (auto asset = TakeOver(p)) return asset;  // else read again below, to say why
    const std::string file = Resolve(contentPath, &why);
    if (file.empty()) return report();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        why = "no such file " + file;
        return report();
    }
    std::shared_ptr<void> asset;
    // A loader reports through `why`; anything thrown is one more way content can be bad.
    ++s.work;
    try {
        asset = loader->second(file, why);
    } catch (const std::exception& e) {
        why = std::string("cannot be read: ") + e.what();
        asset = nullptr;
    }
    if (!asset) {
        if (why.empty()) why = "cannot be read";
        return report();
    }
    s.cache[key] = asset;
    return asset;
}

void ClearCache() { S().cache.clear(); }

void RegisterBackgroundLoader(std::type_index type, BackgroundPlanner planner) {
    S().planners[type] = std::move(planner);
}

bool HasBackgroundLoader(std::type_index type) { return S().planners.count(type) != 0; }

void SetIdleReads(bool idle) { S().worker.idle = idle; }

std::shared_ptr<void> Cached(std::type_index type, const std::string& contentPath) {
    auto& s = S();
    const auto it = s.cache.find(std::make_pair(type, contentPath));
    return it == s.cache.end() ? nullptr : it->second.lock();
}

std::shared_ptr<void> Adopt(std::type_index type, const std::string& contentPath, std::shared_ptr<void> asset) {
    auto& slot = S().cache[std::make_pair(type, contentPath)];
    if (auto live = slot.lock()) return live;
    slot = asset;
    return asset;
}

std::shared_ptr<void> LoadInBackground(std::type_index type, const std::string& contentPath, bool soon) {
    auto& s = S();
    const auto planner = s.planners.find(type);
    if (planner == s.planners.end()) return Load(type, contentPath, nullptr);
    const Key key(type, contentPath);
    if (auto live = Cached(type, contentPath)) return live;
    if (auto it = s.pending.find(key); it != s.pending.end())
        if (auto p = it->second.lock()) return p;
    std::string why;
    const std::string file = Resolve(contentPath, &why);
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return nullptr;  // Load will say why
    auto p = std::make_shared<Pending>(key);
    try {
        p->read = planner->second(file, why);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!p->read.finish) return nullptr;
    s.pending[key] = p;
    if (!s.hooked) {
        s.hooked = true;
        Engine::Get().AddHook(FramePhase::Input, [] { DeliverBackgroundReads(); });
    }
    s.worker.Push(p, soon);
    return p;
}

namespace {
// Deferred assets: those that arrived, and those needed now (`late`: after the updates).
void SettleDeferred(bool late) {
    auto& list = S().deferred;
    for (size_t i = 0; i < list.size();) {
        Deferred& d = list[i];
        const Want w = d.want ? d.want() : Want::Never;
        std::shared_ptr<void> asset = w == Want::Never ? nullptr : Cached(d.key.first, d.key.second);
        if (!asset && w == Want::Now && late) asset = Load(d.key.first, d.key.second, nullptr);
        if (w != Want::Never && !asset && !(w == Want::Now && late)) {
            ++i;
            continue;
        }
        auto assign = std::move(d.assign);
        list.erase(list.begin() + std::ptrdiff_t(i));
        if (asset && assign) assign(std::move(asset));
    }
}
}  // namespace

uint64_t AssignWhenRead(std::type_index type, const std::string& contentPath, std::shared_ptr<void> holder,
                        std::function<void(std::shared_ptr<void>)> assign, std::function<Want()> want) {
    auto& s = S();
    const uint64_t id = ++s.lastDeferred;
    s.deferred.push_back({id, Key(type, contentPath), std::move(holder), std::move(assign), std::move(want)});
    if (!s.deferHooked) {
        s.deferHooked = true;
        Engine::Get().AddHook(FramePhase::LateFrame, [] { SettleDeferred(true); });
    }
    return id;
}

void SettleNow(uint64_t id) {
    auto& list = S().deferred;
    const auto it = std::find_if(list.begin(), list.end(), [id](const Deferred& d) { return d.id == id; });
    if (it == list.end()) return;
    Deferred d = std::move(*it);
    list.erase(it);
    if (d.want && d.want() == Want::Never) return;
    if (auto asset = Load(d.key.first, d.key.second, nullptr); asset && d.assign) d.assign(std::move(asset));
}

int DeliverBackgroundReads() {
    int n = 0;
    // Called at the start of every frame: the second call comes after the first frame.
    if (++S().deliveries == 2) S().worker.Release();
    for (const auto& p : S().worker.TakeDone()) {
        std::lock_guard<std::mutex> lock(p->m);
        if (p->stage != Pending::Stage::Worked) continue;  // a Load finished it already
        // Only the holders still want it (the list just taken holds one more).
        if (p.use_count() > 1) {
            Finish(*p);
            ++n;
        } else {
            Forget(*p);
        }
    }
    if (n > 0) SettleDeferred(false);
    return n;
}

uint64_t WorkCount() { return S().work; }

}  // namespace eng::Assets
