/*
 * Rebuilds the daily reminders on start: registers the channel, clears shown and scheduled
 * notifications, then schedules one notification per hour through SendNotification. The order
 * matters, since cancelling after scheduling would remove the new reminders.
 */
#include "services/NotificationController.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "localization/LocalizeManager.h"

namespace scr {

namespace n = sdk::notifications;

namespace {
// With no manager, or no text for the key, the key itself is shown.
std::string Text(const std::string& key) {
    if (LocalizeManager* m = LocalizeManager::Instance())
        if (auto t = m->GetText(key)) return *t;
    return key;
}
}  // namespace

void NotificationController::Start() {
    channel = n::Channel{};
    channel.id = "channel_id";
    channel.name = "Default Channel";
    channel.description = "Generic notifications";
    channel.importance = 4;
    auto& service = n::Service();
    service.RegisterChannel(channel);
    service.CancelAllDisplayedNotifications();
    service.CancelAllScheduledNotifications();
    SendNotification_8h();
    SendNotification_12h();
    SendNotification_20h();
    eng::Log::Info("Notification setup okay");
}

void NotificationController::SendNotification(int hour) {
    static const std::vector<std::string> textKeys = {"noti"};
    n::Notification r;
    r.title = Text("time_for_scrubla");
    r.text = Text(textKeys[size_t(eng::Random::Range(0, int(textKeys.size())))]);
    r.smallIcon = "icon_0";
    // Only the first firing is worked out from the hour; after it the repeat is a fixed 86,400
    // seconds.
    r.fireTime = n::NextDailyAt(n::Now(), hour);
    r.repeatSeconds = 24 * 60 * 60;
    n::Service().SendNotification(r, "channel_id");
}

}  // namespace scr
