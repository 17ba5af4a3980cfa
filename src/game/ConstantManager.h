// ConstantManager: the string constants several screens agree on (preference keys of the
// settings switches, animation state names). A component so a scene can carry it, but
// everyone reads the static values.
#pragma once

#include "engine/core/Component.h"

namespace scr {

class ConstantManager : public eng::Component {
public:
    static constexpr const char* sound = "sound";
    static constexpr const char* music = "music";
    static constexpr const char* vibrate = "vibrate";
    static constexpr const char* show_settings = "ShowSettings";
    static constexpr const char* hide_settings = "HideSettings";
    static constexpr const char* IsWin = "isWin";
};

}  // namespace scr
