// NotificationController: the three daily reminders, 08:00, 12:00 and 20:00 local time.
//
// Place it in the first scene. On its first frame it registers the channel "channel_id",
// clears the tray and everything scheduled, and schedules the three reminders anew, each
// first due at the next occurrence of its hour (today when not yet past) and then daily,
// with the texts of the language in force. So a launch replaces, never adds.
#pragma once

#include <ctime>

#include "sdk/notifications/Notifications.h"
#include "shared/SingletonComponent.h"

namespace scr {

class NotificationController : public SingletonComponent<NotificationController> {
public:
    sdk::notifications::Channel channel;

    void Start() override;
    void SendNotification_8h() { SendNotification(8); }
    void SendNotification_12h() { SendNotification(12); }
    void SendNotification_20h() { SendNotification(20); }

private:
    void SendNotification(int hour);
};

}  // namespace scr
