/*
 * Holds the one analytics backend of the process, built from the settings on first use; replacing
 * it destroys the old one.
 */
#include "sdk/analytics/Analytics.h"

#include "engine/core/Log.h"
#include "engine/persist/DataDirectory.h"
#include "sdk/analytics/EventSink.h"
#include "sdk/net/Http.h"
#include "sdk/settings/ServiceSettings.h"

namespace sdk::analytics {

namespace {
std::unique_ptr<IAnalytics> current;
}

EventSink::Options OptionsFromSettings() {
    EventSink::Options o;
    o.dir = eng::DataDirectory::Ensure();
    o.collectorUrl = settings::Text("analytics_collector_url");
    if (!o.collectorUrl.empty() && !net::IsSupportedUrl(o.collectorUrl)) {
        eng::Log::Error(
            "setting analytics_collector_url must be an http, https or file URL; no upload");
        // An empty URL turns the upload off in EventSink, while events still reach the local log.
        o.collectorUrl.clear();
    }
    o.maxBytes = size_t(settings::Number("analytics_max_bytes", 4 << 20, 4096, 1 << 30));
    return o;
}

IAnalytics& Service() {
    if (!current) current = std::make_unique<DesktopAnalytics>(OptionsFromSettings());
    return *current;
}

void SetService(std::unique_ptr<IAnalytics> service) {
    current = std::move(service);
}

// Creates nothing, so the result is also null before the first Service() call.
DesktopAnalytics* Desktop() {
    return dynamic_cast<DesktopAnalytics*>(current.get());
}

}  // namespace sdk::analytics
