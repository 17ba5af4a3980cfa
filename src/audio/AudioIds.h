// The ids by which the game asks for sounds: effects (SFXId) and music (BGMId).
// The values are stored in content tables by name or number, so never renumber them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scr {

enum class SFXId : int32_t {
    Erase_Complete = 0,  // a stroke completed the stage
    Erase_Failed = 1,    // a stroke failed
    Button = 2,          // any interface button
    Erase_Loop = 3,      // no code plays it yet
};

enum class BGMId : int32_t {
    BGM = 0,
};

// Names by value, for content files and log lines.
const std::vector<std::string>& SFXIdNames();
const std::vector<std::string>& BGMIdNames();
// The name, or the number when the value has no name.
std::string ToString(SFXId id);
std::string ToString(BGMId id);

}  // namespace scr
