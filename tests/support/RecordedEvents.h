// RecordedEvents: what a test's game sends to analytics, kept instead of sent, through the
// real tracker (made ready at its first frame).
//
//     RecordedEvents events;                 // before the frames the test steps
//     ... two frames: the tracker has started and is ready ...
//     EXPECT_EQ(events.Of("level_status", {"action_name", "level"}),
//               (std::vector<std::string>{"_start 3", "_finish 3"}));
//
// Of() gives one line per event of that name, the values of the named parameters joined by
// blanks ("-" for a parameter the event does not carry); a user property reads as an event
// with one parameter, "value". Needs the frame hook of the main-loop queue (installed here).
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/core/Dependencies.h"
#include "services/CallBackMainThreadBack.h"
#include "services/TrackerController.h"

class RecordedEvents {
public:
    RecordedEvents() {
        sdk::PinDependencyStatus(sdk::DependencyStatus::Available);
        auto r = std::make_unique<sdk::analytics::RecordingAnalytics>();
        recording_ = r.get();
        sdk::analytics::SetService(std::move(r));
        scr::CallBackMainThreadBack::InstallFrameHook();
        eng::GameObject::Create("Tracker")->AddComponent<scr::TrackerController>();
    }
    ~RecordedEvents() {
        sdk::analytics::SetService(nullptr);
        sdk::PinDependencyStatus(std::nullopt);
    }
    RecordedEvents(const RecordedEvents&) = delete;
    RecordedEvents& operator=(const RecordedEvents&) = delete;

    std::vector<std::string> Of(const std::string& name, std::initializer_list<const char*> parameters = {}) const {
        std::vector<std::string> out;
        for (const auto& r : recording_->records) {
            if (r.name != name) continue;
            std::string line;
            for (const char* p : parameters) {
                std::string value = "-";
                for (const auto& q : r.parameters)
                    if (q.name == p) value = q.value;
                line += (line.empty() ? "" : " ") + value;
            }
            out.push_back(line);
        }
        return out;
    }
    int Count(const std::string& name) const { return static_cast<int>(Of(name).size()); }
    void Clear() { recording_->records.clear(); }

private:
    sdk::analytics::RecordingAnalytics* recording_ = nullptr;
};
