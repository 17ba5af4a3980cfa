// Dialog: the way every modal dialog (and the level grids) appears and goes away.
//
// The dialog's own object is the whole dialog: it counts as open while it is active.
// Bind two children in the template: "canvasGroup", the panel (a CanvasGroup), and
// "bgImage", the full-screen Image behind it (black, alpha 0 in the template):
//     {"name": "QuitDialog", "active": false, "components": [{"type": "QuitGameController",
//         "canvasGroup": "QuitDialog/Panel", "bgImage": "QuitDialog/Background"}], ...}
// ShowDialog: active, the panel ignores the pointer while it fades 0 -> 1 over 0.2 s (then
// takes it), the background fades to kBackgroundAlpha over 0.15 s. CloseDialog: the panel
// ignores the pointer and vanishes at once, the background fades out over 0.15 s, and the
// object is switched off when a 0.2 s fade of the panel ends.
// Traps: showing a dialog again while its close fade runs kills that fade, so it never
// switches the reopened dialog off. The background must catch the pointer (raycastTarget)
// or clicks during the fade-in reach the screen below. Without a canvasGroup the dialog
// switches at once (one warning).
#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace scr {

class Dialog : public eng::Component {
public:
    static constexpr float kShowFade = 0.2f;
    static constexpr float kCloseFade = 0.2f;
    static constexpr float kBackgroundFade = 0.15f;
    static constexpr float kBackgroundAlpha = 30.0f / 255.0f;

    eng::Ref<eng::CanvasGroup> canvasGroup;
    eng::Ref<eng::Image> bgImage;

    bool IsOpen() const;
    void Reflect(eng::FieldVisitor& f) override;

protected:
    void ShowDialog();
    void CloseDialog();

private:
    void KillFades();
    void WarnUnbound();
    eng::Tween panelFade_;
    eng::Tween backgroundFade_;
    bool warned_ = false;
};

}  // namespace scr
