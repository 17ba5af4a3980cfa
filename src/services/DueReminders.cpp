/*
 * Sets the data and content directories before asking the notification service for due reminders,
 * whose result is returned; an empty dataDir leaves the data directory as it was.
 */
#include "services/DueReminders.h"

#include "engine/content/Assets.h"
#include "engine/persist/DataDirectory.h"
#include "engine/platform/CommandLine.h"
#include "sdk/notifications/Notifications.h"

namespace scr {

int RunDueReminders(const eng::CommandLineOptions& options) {
    if (!options.dataDir.empty()) eng::DataDirectory::Set(options.dataDir);
    eng::Assets::SetContentDir(options.contentDir);
    return sdk::notifications::ShowDueReminders();
}

}  // namespace scr
