// QuitGameController: "Leave the game?" Opened by the back key on the main screen.
// YesButtonPress() quits through the normal quit path (the engine ends the loop after
// this frame and every component hears OnApplicationQuit, which is when the player
// record is saved); NoButtonPress() and CloseButtonPress() close the dialog.
#pragma once

#include "screens/Dialog.h"

namespace scr {

class QuitGameController : public Dialog {
public:
    void Show();
    void YesButtonPress();
    void NoButtonPress();
    void CloseButtonPress();
};

}  // namespace scr
