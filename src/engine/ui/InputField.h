// InputField: a one-line text entry. A click focuses it; typed text goes to the focused
// field; Enter, a press elsewhere or DeactivateInputField ends the edit (onEndEdit).
//
//     auto* field = go->AddComponent<eng::InputField>();
//     field->textComponent = label;          // a Text child that shows the string
//     field->placeholder = hint;             // shown while the string is empty
//     field->onEndEdit.AddListener(this, [this](const std::string& s) { GoToLevel(); });
//     eng::InputField::SendText("12");       // what the platform's text input calls
//     eng::InputField::SendKey(eng::InputField::Key::Submit);
//
// characterLimit 0 means no limit (counted in code points). contentType Digits keeps only
// the digits 0-9 of whatever is typed or set ("12ab" becomes "12"). A field that is not
// interactable (itself or a group above) cannot be focused and ignores typing.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class Text;
class Graphic;

class InputField : public Component, public IPointerClickHandler, public IDeselectHandler {
public:
    enum class Key { Backspace, Submit };
    enum class ContentType { Standard, Digits };

    const std::string& text() const { return text_; }
    // Sets the string (cut to characterLimit) and tells onValueChanged when it changed.
    void SetText(const std::string& s);
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    bool interactable = true;

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    // Route typing to the focused field; false when no field has the focus.
    static bool SendText(const std::string& utf8);
    static bool SendKey(Key key);
    static InputField* focusedField();

    void OnPointerClick(const PointerEventData& e) override;
    void OnDeselect() override;
    void LateUpdate() override;
    void OnDisable() override;
    void Reflect(FieldVisitor& f) override;

private:
    bool CanEdit() const;
    void Refresh();
    std::string text_;
    bool focused_ = false;
};

}  // namespace eng
