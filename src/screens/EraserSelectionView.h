// EraserSelectionView: one cell of the eraser skins popup. It shows one skin; while the
// skin is locked an overlay (`buttonUnlock`) covers the cell and asks for a video, and the
// frame's own button (on `layoutImage`) is off. Unlock() lifts the overlay and lets the
// frame choose the skin; the frame's colour marks the chosen cell.
//
//     {"type": "EraserSelectionView", "eraserProperty": "erase/eraser_3.eraser.json",
//      "buttonUnlock": "EraserPopup/Panel/Grid/Cell_3/Locked",
//      "layoutImage": "EraserPopup/Panel/Grid/Cell_3"}
// Traps: the locked look at start comes from the template (overlay active, frame button
// not interactable); nothing locks a cell again. The cell's buttons call the popup's
// SelectButtonPressed / UnlockButtonPressed with the cell's index, not the cell itself.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "erase/EraserProperty.h"

namespace scr {

class EraserSelectionView : public eng::Component {
public:
    std::shared_ptr<EraserProperty> eraserProperty;
    eng::Ref<eng::Button> buttonUnlock;
    eng::Ref<eng::Image> layoutImage;

    void Unlock();
    void Select(eng::Rgba color);
    void Deselect();

    // The skin's id, or "" when the cell has none.
    const std::string& SkinId() const;
    bool IsUnlocked() const;

    void Reflect(eng::FieldVisitor& f) override;
};

}  // namespace scr
