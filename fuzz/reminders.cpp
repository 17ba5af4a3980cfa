// The reminder file: any text is either refused with a reason or read, leaving out what is
// damaged; what was read writes back to a text that reads as the same schedule with nothing
// left out; and catching up a reminder lands on its first time after the moment asked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Harness.h"
#include "sdk/notifications/Notifications.h"

namespace n = sdk::notifications;

namespace {
bool Zone() {
    // A zone with summer time, so calendar days of 23 and 25 hours come up.
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::InitModules() && Zone();
    (void)ready;
    fuzz::Quiet quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    std::string why;
    const auto schedule = n::ParseSchedule(text, problems, why);
    if (!schedule) {
        if (why.empty()) fuzz::Broken("a schedule refused without a reason");
        return 0;
    }
    std::vector<std::string> again;
    const auto back = n::ParseSchedule(n::ScheduleText(*schedule), again, why);
    if (!back || !again.empty() || !(*back == *schedule)) fuzz::Broken("a schedule changed on its way back");
    int checked = 0;
    for (const auto& r : schedule->scheduled) {
        const std::time_t t = r.notification.fireTime;
        const long repeat = r.notification.repeatSeconds;
        if (repeat <= 0 || ++checked > 8) continue;
        for (const std::time_t now : {t, t + 1, t + 3 * repeat + 5, t + 400L * repeat - 1}) {
            const std::time_t next = n::NextAfter(t, repeat, now);
            if (next <= now) fuzz::Broken("caught up to a time that is not after now");
            // The time before it is not after now either (an hour's slack for clock changes).
            if (next - repeat > now + 7200) fuzz::Broken("caught up past a time that was due");
        }
    }
    return 0;
}
