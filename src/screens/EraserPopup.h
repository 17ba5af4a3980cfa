// EraserPopup: the grid of eraser skins. The HUD fades it in and out
// (CanvasController::SetEraserPopupVisible) and calls OnVisible before every fade-in, which
// reads the player record again: the cell of the stored skin is highlighted and every
// owned skin unlocked. A tap on an unlocked cell chooses its skin at once (the brush
// takes it for the next stroke and the record keeps it); a tap on a locked cell's overlay
// asks for a rewarded video and, once earned, unlocks and chooses it.
//
//     {"type": "EraserPopup", "canvasGroup": "EraserPopup", "selectedColor": "#8fe388ff",
//      "selections": ["EraserPopup/Panel/Grid/Cell_0", ...]}
//     cell frame:   "onClick": [{"target": "EraserPopup",
//                    "operation": "EraserPopup.SelectButtonPressed",
//                    "argumentType": "int", "intArgument": 0}]
//     cell overlay: "EraserPopup.UnlockButtonPressed" with the same index
// `brushController` may stay unset in a template that cannot reach the eraser: the
// popup then uses the scene's one. Traps: the record changes in memory only; it reaches
// the disk at the game's saving points. An index outside `selections` is ignored with a
// warning. Close() goes through the HUD's fade gates; without a HUD it switches off at once.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/CanvasGroup.h"
#include "erase/EraseBrushController.h"
#include "screens/EraserSelectionView.h"

namespace scr {

class EraserPopup : public eng::Component {
public:
    eng::Ref<eng::CanvasGroup> canvasGroup;
    std::vector<eng::Ref<EraserSelectionView>> selections;
    eng::Rgba selectedColor{0.56f, 0.89f, 0.53f, 1};
    eng::Ref<EraseBrushController> brushController;

    void OnVisible();
    void SelectButtonPressed(int index);
    void UnlockButtonPressed(int index);
    void Select(EraserSelectionView* target);
    // The popup's own close button: asks the HUD to fade it out.
    void Close();

    EraserSelectionView* selectedView() const { return selected.get(); }

    void Reflect(eng::FieldVisitor& f) override;

private:
    EraserSelectionView* CellAt(int index, const char* what) const;

    eng::Ref<EraserSelectionView> selected;
};

}  // namespace scr
