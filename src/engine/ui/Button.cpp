/*
 * Turns pointer events into press, release and click events and keeps the graphic's tint in step.
 * Pointer clicks and Click both pass the IsInteractable check and then RaiseClick, which runs the
 * code listeners before the bound calls. The binding is made once, in the constructor, from a
 * factory shared by all buttons.
 */
#include "engine/ui/Button.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace eng {

namespace {
Button::ClickBindingFactory& BindingFactory() {
    // Built on first use, so it is ready however early a factory is installed.
    static Button::ClickBindingFactory f;
    return f;
}
}  // namespace

void Button::SetClickBindingFactory(ClickBindingFactory factory) { BindingFactory() = std::move(factory); }

Button::Button() {
    if (BindingFactory()) clickBinding_ = BindingFactory()();
}

Button::~Button() = default;

void Button::RaiseClick() {
    onClick.Invoke();
    // A listener may have switched the button off or destroyed its dialog; the bound
    // calls still belong to this click.
    if (clickBinding_) clickBinding_->Raise();
}

bool Button::IsInteractable() const { return interactable_ && GroupStateOf(gameObject()).interactable; }

Graphic* Button::Target() const {
    if (targetGraphic) return targetGraphic.get();
    return gameObject()->GetComponent<Graphic>();
}

void Button::ApplyTint() {
    Graphic* g = Target();
    if (!g) return;
    // Disabled wins over pressed: a button held while its group is switched off shows
    // disabledColor.
    g->SetTint(!IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor);
}

void Button::Click() {
    if (IsInteractable()) RaiseClick();
}

void Button::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    ApplyTint();
    onPress.Invoke();
}

void Button::OnPointerUp(const PointerEventData&) {
    // Tests pressed_ and not IsInteractable, so a button switched off while held still gets its
    // onRelease.
    if (!pressed_) return;
    pressed_ = false;
    ApplyTint();
    onRelease.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) RaiseClick();
}

void Button::Awake() { ApplyTint(); }

// Groups can switch interactable at any time; keep the look in step.
void Button::LateUpdate() { ApplyTint(); }

void Button::OnDisable() {
    // Ends the press without onRelease; a pointer-up arriving later finds pressed_ false and does
    // nothing.
    pressed_ = false;
    ApplyTint();
}

void Button::Reflect(FieldVisitor& f) {
    f.Field("interactable", interactable_);
    f.Field("targetGraphic", targetGraphic);
    f.Field("normalColor", normalColor);
    f.Field("pressedColor", pressedColor);
    f.Field("disabledColor", disabledColor);
    if (clickBinding_) clickBinding_->Reflect(f, "onClick");
}

}  // namespace eng
