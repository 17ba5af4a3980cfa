// WarningController: tells the player that no video is available right now. Shown when
// a rewarded video cannot be played (hint, eraser unlock, reward claim); its one button
// calls CloseButtonPress().
#pragma once

#include "screens/Dialog.h"

namespace scr {

class WarningController : public Dialog {
public:
    void Show();
    void CloseButtonPress();
};

}  // namespace scr
