/*
 * Holds the single analytics backend and builds the desktop one from the settings on first use.
 * Quitting only looks at a backend that already exists and waits only if its outbox holds lines.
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
    // An upload needs someone to take it: a file: URL would "accept" every batch and drop it.
    if (!o.collectorUrl.empty() && !net::IsUploadUrl(o.collectorUrl)) {
        eng::Log::Error("setting analytics_collector_url must be an http or https URL; no upload");
        // With an empty URL the sink keeps no outbox and starts no thread; the local log is still
        // written.
        o.collectorUrl.clear();
    }
    o.maxBytes = size_t(settings::Number("analytics_max_bytes", 4 << 20, 4096, 1 << 30));
    return o;
}

IAnalytics& Service() {
    if (!current) current = std::make_unique<DesktopAnalytics>(OptionsFromSettings());
    return *current;
}

// The old backend is destroyed here, so references from Service() must not be kept across this
// call.
void SetService(std::unique_ptr<IAnalytics> service) { current = std::move(service); }

// The cast of a null pointer gives null, so asking never creates a backend.
DesktopAnalytics* Desktop() { return dynamic_cast<DesktopAnalytics*>(current.get()); }

void FlushAtQuit(double seconds) {
    DesktopAnalytics* d = Desktop();
    if (!d) return;
    EventSink& sink = d->sink();
    const size_t waiting = sink.OutboxLines();
    if (waiting == 0) return;
    eng::Log::Info("analytics: sending ", waiting, " waiting lines to the collector before quitting (at most ", seconds,
                   " s)");
    if (sink.Flush(seconds)) return;
    eng::Log::Info("analytics: ", sink.OutboxLines(), " lines wait in ", sink.OutboxPath(), " for the next run");
}

}  // namespace sdk::analytics
