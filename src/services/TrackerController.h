// TrackerController: the one analytics tracker (place it in the first scene), and
// Tracker, its class-wide front.
//
//     Tracker::LogEvent(Feature_RATE{RateEvent::rate, "5", "11"});
//     TrackerController::LogEvent("select_level");            // plain event, no parameters
//     if (Tracker::IsReady()) ...
//
// On its first frame it loads the cached remote configuration and runs the services'
// dependency check; once they are available it is ready for the rest of the run and
// starts the remote configuration fetch. Events before that, or with no tracker in the
// scenes, are dropped, not queued. A second tracker destroys its own object.
// Main loop only; the check's answer comes back through CallBackMainThreadBack.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "sdk/core/Dependencies.h"
#include "services/FeatureRecords.h"

namespace scr {

class TrackerController : public eng::Component {
public:
    std::vector<std::string> parameterName;
    std::vector<std::string> parameterValue;
    bool analyticsIsReady = false;
    static constexpr const char* _null = "NONE";

    // The session's tracker (kept in the game context), or the one found in the loaded
    // scenes; null when none (never made).
    static TrackerController* Instance();
    static void LogEvent(const std::string& name);

    template <class Record>
    requires(!std::is_convertible_v<const Record&, std::string>) void LogEvent(const Record& record) {
        if (!analyticsIsReady) return;
        parameterName.clear();
        parameterValue.clear();
        Collector c{this};
        record.Fields(c);
        Send();
    }
    template <class Record>
    void SetUserProperties(const Record& record) {
        if (!analyticsIsReady) return;
        parameterName.clear();
        parameterValue.clear();
        Collector c{this};
        record.Fields(c);
        SendUserProperty();
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnDependencyStatus(sdk::DependencyStatus status);

private:
    struct Collector {
        TrackerController* t;
        template <class E>
        void operator()(const char* name, const E& v) {
            Add(name, NameOf(v));
        }
        void operator()(const char* name, const OptText& v) {
            if (v) Add(name, *v);
        }
        void Add(const char* name, const std::string& text) {
            if (text == _null) return;
            t->parameterName.push_back(name);
            t->parameterValue.push_back(text);
        }
    };
    void Send();
    void SendUserProperty();
};

struct Tracker {
    template <class Record>
    static void LogEvent(const Record& record) {
        if (auto* t = TrackerController::Instance()) t->LogEvent(record);
    }
    template <class Record>
    static void SetUserProperties(const Record& record) {
        if (auto* t = TrackerController::Instance()) t->SetUserProperties(record);
    }
    static bool IsReady() {
        auto* t = TrackerController::Instance();
        return t && t->analyticsIsReady;
    }
};

}  // namespace scr
