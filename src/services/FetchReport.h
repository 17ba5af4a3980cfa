// The log lines both remote-configuration readers write when a fetch ends; true when the
// fetched values may be activated and read.
#pragma once

#include "sdk/remote_config/RemoteConfigService.h"

namespace scr {

bool ReportFetch(sdk::remote_config::TaskStatus task);
// UTC "YYYY-MM-DD HH:MM:SS" of a time in ms since the epoch.
std::string FetchTimeText(int64_t ms);

}  // namespace scr
