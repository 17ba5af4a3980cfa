// AdSubscriptions: an ad manager's handlers on the ad service, moved to the main loop.
//
//     subs.Add(this, ads.interstitial.onHidden, {unit},
//              [](AdsManager& m, const std::string& unit, const sdk::ads::AdInfo&) {
//              m.OnHidden(unit); });
//
// The service fires on its own thread; each handler is posted through
// CallBackMainThreadBack and runs only if its owner is still alive then. Notices for
// placements other than `units` are ignored. Clear (or the destructor) removes every
// handler from the service that was in use when it was added.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "sdk/ads/AdService.h"
#include "services/CallBackMainThreadBack.h"

namespace scr {

class AdSubscriptions {
public:
    AdSubscriptions() = default;
    AdSubscriptions(const AdSubscriptions&) = delete;
    AdSubscriptions& operator=(const AdSubscriptions&) = delete;
    ~AdSubscriptions() { Clear(); }

    template <class Owner, class Handler>
    void Add(Owner* owner, sdk::Event<>& event, Handler handler) {
        eng::Ref<Owner> ref = owner;
        const int id = event.Add([ref, handler] {
            CallBackMainThreadBack::ExecuteInUpdate([ref, handler] {
                if (Owner* o = ref.get()) handler(*o);
            });
        });
        Keep(event, id);
    }

    template <class Owner, class... Args, class Handler>
    void Add(Owner* owner, sdk::Event<std::string, Args...>& event, std::vector<std::string> units, Handler handler) {
        eng::Ref<Owner> ref = owner;
        const int id = event.Add([ref, units, handler](const std::string& unit, const Args&... args) {
            if (std::find(units.begin(), units.end(), unit) == units.end()) return;
            CallBackMainThreadBack::ExecuteInUpdate([ref, handler, unit, args...] {
                if (Owner* o = ref.get()) handler(*o, unit, args...);
            });
        });
        Keep(event, id);
    }

    void Clear() {
        for (auto& fn : remove_) fn();
        remove_.clear();
    }

private:
    template <class Event>
    void Keep(Event& event, int id) {
        sdk::ads::IAdService* service = sdk::ads::ServiceIfAny();
        remove_.push_back([service, &event, id] {
            if (sdk::ads::ServiceIfAny() == service) event.Remove(id);
        });
    }
    std::vector<std::function<void()>> remove_;
};

}  // namespace scr
