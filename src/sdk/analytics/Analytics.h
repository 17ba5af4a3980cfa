// The analytics service: a user id, named events with string parameters, user properties.
//
//     sdk::analytics::Service().LogEvent("level_status", {{"action_name", "_start"}});
//
// Service() is the desktop backend (EventSink.h: JSON lines in the data folder, uploaded
// to a collector when one is set) until SetService puts another in, such as the
// RecordingAnalytics of the tests. The dependency check lives in sdk/core/Dependencies.h.
// Main loop only; the desktop backend does its network work on a thread of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace sdk::analytics {

struct Parameter {
    std::string name;
    std::string value;
    bool operator==(const Parameter&) const = default;
};

class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    virtual void SetUserId(const std::string& id) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
};

IAnalytics& Service();
// Replaces the backend (nullptr = the desktop one again, made afresh on next use).
void SetService(std::unique_ptr<IAnalytics> service);

// Keeps everything in memory, for tests.
class RecordingAnalytics : public IAnalytics {
public:
    struct Record {
        std::string kind;  // "event" or "user_property"
        std::string name;
        std::vector<Parameter> parameters;  // a user property's value is one "value" parameter
    };
    std::string userId;
    std::vector<Record> records;

    void SetUserId(const std::string& id) override { userId = id; }
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override {
        records.push_back({"event", name, parameters});
    }
    void SetUserProperty(const std::string& name, const std::string& value) override {
        records.push_back({"user_property", name, {{"value", value}}});
    }
};

}  // namespace sdk::analytics
