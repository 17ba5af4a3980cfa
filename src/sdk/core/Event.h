// sdk::Event<Args...>: a notification with any number of listeners, fired from any thread.
//
//     int id = service.events().onLoaded.Add([](const std::string& unit) { ... });
//     service.events().onLoaded.Remove(id);
//
// Listeners run on the thread that fires, outside the lock, so one may add or remove
// listeners. A listener removed while a fire is under way may still see that one fire:
// capture weak handles, never raw pointers to things that can die.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace sdk {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    int Add(Listener fn) {
        std::lock_guard<std::mutex> lock(mutex_);
        listeners_.push_back({++nextId_, std::move(fn)});
        return nextId_;
    }
    void Remove(int id) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        listeners_.clear();
    }
    size_t size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return listeners_.size();
    }
    void operator()(const Args&... args) const {
        std::vector<Entry> copy;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            copy = listeners_;
        }
        for (const auto& e : copy)
            if (e.fn) e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> listeners_;
    int nextId_ = 0;
};

}  // namespace sdk
