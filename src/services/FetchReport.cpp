/*
 * Logs how a remote-configuration fetch ended and decides whether its values may be used. The task
 * status only picks a log line; the answer comes from the service's own last fetch status.
 */
#include "services/FetchReport.h"

#include <ctime>

#include "engine/core/Log.h"

namespace scr {

using namespace sdk::remote_config;

std::string FetchTimeText(int64_t ms) {
    // Integer division drops the milliseconds: 1999 gives "1970-01-01 00:00:01".
    const std::time_t t = std::time_t(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

bool ReportFetch(TaskStatus task) {
    if (task == TaskStatus::Canceled)
        eng::Log::Info("Fetch canceled.");
    else if (task == TaskStatus::Faulted)
        eng::Log::Info("Fetch encountered an error.");
    else
        eng::Log::Info("Fetch completed successfully!");
    const ConfigInfo info = Service().Info();
    switch (info.lastFetchStatus) {
        case LastFetchStatus::Pending: eng::Log::Info("Latest Fetch call still pending."); return false;
        case LastFetchStatus::Failure:
            eng::Log::Warning("remote config: fetch failed (", info.failureText, "); values in force stay");
            if (info.lastFetchFailureReason == FetchFailureReason::Throttled)
                eng::Log::Info("Fetch throttled until ", FetchTimeText(info.throttledEndTime));
            else if (info.lastFetchFailureReason == FetchFailureReason::Error)
                eng::Log::Info("Fetch failed for unknown reason");
            return false;
        case LastFetchStatus::Success:
            // Problems within the document do not fail the fetch: each gets a warning and the
            // result is still true.
            for (const auto& problem : info.documentProblems)
                eng::Log::Warning("remote config: the document's ", problem, "; left out");
            return true;
    }
    // A status that matches no case counts as not usable.
    return false;
}

}  // namespace scr
