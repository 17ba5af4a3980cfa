// UiEvent: a list of callbacks a control calls (a button's click, a field's end of edit).
//
//     int id = button->onClick.AddListener([this] { Next(); });
//     button->onClick.AddListener(this, [this] { Next(); });   // skipped once `this` dies
//     button->onClick.RemoveListener(id);
// Listeners run in order of adding; one may add or remove listeners while it runs (the
// change applies from the next Invoke).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

template <class... A>
class UiEvent {
public:
    using Fn = std::function<void(A...)>;

    int AddListener(Fn fn) { return Add(std::move(fn), {}, false); }
    int AddListener(const Object* owner, Fn fn) {
        return Add(std::move(fn), owner ? owner->AliveToken() : std::weak_ptr<void>{}, owner != nullptr);
    }
    void RemoveListener(int id) {
        std::erase_if(list_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { list_.clear(); }
    size_t listenerCount() const { return list_.size(); }

    void Invoke(A... args) const {
        const std::vector<Entry> copy = list_;
        for (const Entry& e : copy) {
            if (e.owned && e.owner.expired()) continue;
            if (e.fn) e.fn(args...);
        }
    }

private:
    struct Entry {
        int id;
        Fn fn;
        std::weak_ptr<void> owner;
        bool owned;
    };
    int Add(Fn fn, std::weak_ptr<void> owner, bool owned) {
        list_.push_back({++nextId_, std::move(fn), std::move(owner), owned});
        return nextId_;
    }
    std::vector<Entry> list_;
    int nextId_ = 0;
};

}  // namespace eng
