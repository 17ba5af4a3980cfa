// `scrubla --due-reminders`: shows the reminders that are due and exits, for a user timer.
#pragma once

namespace eng {
struct CommandLineOptions;
}

namespace scr {
int RunDueReminders(const eng::CommandLineOptions& options);
}
