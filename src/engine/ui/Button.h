// Button: a clickable control; click = press and release on the same button.
//
//     auto* b = go->AddComponent<eng::Button>();      // needs a Graphic on it or a child
//     b->onClick.AddListener(this, [this] { ButtonPressNext(); });
//     b->onPress / b->onRelease                        // for small press animations
//     b->SetInteractable(false);                       // ignores the pointer, drawn dimmed
//
// The button tints its targetGraphic (the Graphic on its own object when not set) with
// pressedColor while held and disabledColor while not interactable; the tint multiplies
// the graphic's colour and never replaces it. A button inside a CanvasGroup with
// interactable off behaves as not interactable. Click() runs onClick as a press would.
//
// Template-bound clicks: the game may install a ButtonClickBinding factory at start-up
// (SetClickBindingFactory). Every Button made after that owns one binding, which reads
// the template field "onClick" (the game decides its form: a list of calls on other
// objects) and is raised on each click, after the code listeners of onClick. Without a
// factory a template naming "onClick" fails as any unknown field does.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class Graphic;

// What a template binds to a click; the engine stores, reflects and raises it only.
class ButtonClickBinding {
public:
    virtual ~ButtonClickBinding() = default;
    // Reads or writes the binding as the field `name` of the button.
    virtual void Reflect(FieldVisitor& f, const char* name) = 0;
    virtual void Raise() = 0;
};

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    UiEvent<> onClick;
    UiEvent<> onPress;
    UiEvent<> onRelease;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) {
        interactable_ = v;
        ApplyTint();
    }
    // Own switch and every group above.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

    Ref<Graphic> targetGraphic;
    Rgba normalColor{1, 1, 1, 1};
    Rgba pressedColor{0.78f, 0.78f, 0.78f, 1};
    Rgba disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void Click();

    using ClickBindingFactory = std::function<std::unique_ptr<ButtonClickBinding>()>;
    // Buttons made afterwards get a binding from `factory` (an empty one removes it).
    static void SetClickBindingFactory(ClickBindingFactory factory);
    // Null when no factory was installed when the button was made.
    ButtonClickBinding* clickBinding() const { return clickBinding_.get(); }

    Button();
    ~Button() override;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& f) override;

private:
    void ApplyTint();
    void RaiseClick();
    Graphic* Target() const;
    std::unique_ptr<ButtonClickBinding> clickBinding_;
    bool interactable_ = true;
    bool pressed_ = false;
};

}  // namespace eng
