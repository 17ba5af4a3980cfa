/*
 * Holds one shared attribution backend, built on first use unless SetService put another in place;
 * the default one ignores the token and hands its setting name to the desktop analytics sink, if
 * there is one.
 */
#include "sdk/attribution/Attribution.h"

#include "sdk/analytics/EventSink.h"

namespace sdk::attribution {

namespace {
class DesktopAttribution : public IAttribution {
public:
    void TrackEvent(const std::string& tokenName, const std::string&) override {
        analytics::Service();  // the shared sink exists from here on
        if (auto* d = analytics::Desktop()) d->TrackAttribution(tokenName);
    }
};
std::unique_ptr<IAttribution> current;
}  // namespace

IAttribution& Service() {
    if (!current) current = std::make_unique<DesktopAttribution>();
    return *current;
}

void SetService(std::unique_ptr<IAttribution> service) { current = std::move(service); }

}  // namespace sdk::attribution
