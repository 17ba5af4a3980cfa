// The level-rate string: any text is either taken (each level one piece of it, and the
// levels written back read as the same list) or refused without changing what is in force;
// in the log it is never longer than its shortened form.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Harness.h"
#include "services/RemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::InitModules();
    (void)ready;
    fuzz::Quiet quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    scr::RemoteValues& v = scr::RemoteConfig::values();
    v = {};
    v.rateLevels = {4};
    v.levelRateData = text;
    if (!scr::RemoteConfig::ParseRateLevelData()) {
        if (v.rateLevels != std::vector<int>{4} || !v.lockAdsAtRateLevel)
            fuzz::Broken("a refused string changed what is in force");
    } else {
        const size_t pieces = size_t(std::count(text.begin(), text.end(), '|')) + 1;
        if (v.rateLevels.size() > pieces) fuzz::Broken("more levels than pieces");
        const std::vector<int> levels = v.rateLevels;
        std::string again;
        for (size_t i = 0; i < levels.size(); ++i) again += (i ? "|" : "") + std::to_string(levels[i]);
        v = {};
        v.levelRateData = again;
        if (!levels.empty() &&
            (!scr::RemoteConfig::ParseRateLevelData() || v.rateLevels != levels || !v.lockAdsAtRateLevel))
            fuzz::Broken("the levels written back read differently: " + again.substr(0, 200));
    }
    const std::string shown = scr::RemoteConfig::Shortened(text);
    const size_t most = scr::RemoteConfig::kLoggedTextLength;
    if (shown.size() > most + 40) fuzz::Broken("a shortened text of " + std::to_string(shown.size()) + " bytes");
    if (text.size() <= most && shown != text) fuzz::Broken("a short text was shortened");
    if (text.size() > most && text.rfind(shown.substr(0, shown.rfind("... (")), 0) != 0)
        fuzz::Broken("the shortened text is not the text's start");
    return 0;
}
