// SerializeEventHandler: loads the player record when it is created (unless someone
// already has) and saves it when the game pauses or quits.
// Put one in the main scene; it survives scene changes.
//
// Between those, the moments a player must not lose to a crash or a kill save at once:
//     SaveProgress("level 3 won");     // also a skin unlock, a language or a level choice
// One log line says after what and how long the write took: the store flushes to disk,
// which is the costly part of that frame.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace scr {

class SerializeEventHandler : public eng::Component {
public:
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void SaveRecord();
};

// Writes the player record (and every setting changed since the last write) now. False
// when nothing reached the disk.
bool SaveProgress(const std::string& after);

}  // namespace scr
