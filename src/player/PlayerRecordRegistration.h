// Makes the player record's scene component known to templates by name
// ("SerializeEventHandler"). The app calls it once at start-up with the other modules.
#pragma once

namespace scr {
void RegisterPlayerRecordComponents();
}  // namespace scr
