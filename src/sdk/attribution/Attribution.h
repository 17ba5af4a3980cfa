// The attribution service: milestones tracked by a 6-character token each.
//
//     sdk::attribution::Service().TrackEvent("attribution_token_level50", token);
//
// The token itself is an account value (settings); only its setting name is ever
// written anywhere. The desktop backend puts an "attribution" record into the analytics
// file (EventSink.h). RecordingAttribution keeps the calls for tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace sdk::attribution {

class IAttribution {
public:
    virtual ~IAttribution() = default;
    virtual void TrackEvent(const std::string& tokenName, const std::string& token) = 0;
};

IAttribution& Service();
void SetService(std::unique_ptr<IAttribution> service);

class RecordingAttribution : public IAttribution {
public:
    std::vector<std::string> tokenNames;
    std::vector<std::string> tokens;
    void TrackEvent(const std::string& tokenName, const std::string& token) override {
        tokenNames.push_back(tokenName);
        tokens.push_back(token);
    }
};

}  // namespace sdk::attribution
