/*
 * Keeps a cell's state in its scene objects instead of in flags: the overlay's active state and
 * the frame button's interactable state are the lock, and the frame colour is the choice.
 */
#include "screens/EraserSelectionView.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace scr {

namespace {
eng::Button* FrameButton(const eng::Ref<eng::Image>& frame) {
    return frame ? frame->gameObject()->GetComponent<eng::Button>() : nullptr;
}
}  // namespace

void EraserSelectionView::Unlock() {
    if (buttonUnlock) buttonUnlock->gameObject()->SetActive(false);
    if (eng::Button* b = FrameButton(layoutImage)) b->SetInteractable(true);
}

void EraserSelectionView::Select(eng::Rgba color) {
    if (layoutImage) layoutImage->SetColor(color);
}

void EraserSelectionView::Deselect() {
    if (layoutImage) layoutImage->SetColor(eng::Rgba(1, 1, 1, 1));
}

const std::string& EraserSelectionView::SkinId() const {
    // SkinId returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    return eraserProperty ? eraserProperty->id : none;
}

bool EraserSelectionView::IsUnlocked() const {
    const eng::Button* b = FrameButton(layoutImage);
    // Both signs must agree: an interactable frame under an active overlay still counts as locked.
    return b && b->interactable() && !(buttonUnlock && buttonUnlock->gameObject()->activeSelf());
}

void EraserSelectionView::Reflect(eng::FieldVisitor& f) {
    f.Field("eraserProperty", eraserProperty);
    f.Field("buttonUnlock", buttonUnlock);
    f.Field("layoutImage", layoutImage);
}

}  // namespace scr
