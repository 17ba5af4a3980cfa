/*
 * Keeps a string that typed text, keys or code can change, and mirrors it into a label and a
 * placeholder. One file-wide reference names the focused field, and the static senders act on it
 * alone. Edits pass through SetText, which filters, stores, redraws and then notifies. LateUpdate
 * refreshes the label each frame, which drives the blinking caret.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {
Ref<InputField> gFocused;
}

InputField* InputField::focusedField() { return gFocused.get(); }

bool InputField::CanEdit() const {
    return interactable && isActiveAndEnabled() && GroupStateOf(gameObject()).interactable;
}

void InputField::SetText(const std::string& s) {
    std::string next = s;
    if (contentType == ContentType::Digits) std::erase_if(next, [](char c) { return c < '0' || c > '9'; });
    // The limit is applied after the digit filter, so dropped letters use up no room: "1a2b3" with
    // limit 2 becomes "12". Cutting decoded code points never splits a UTF-8 sequence.
    if (characterLimit > 0) {
        std::u32string cps = DecodeUtf8(next);
        if (cps.size() > size_t(characterLimit)) next = EncodeUtf8(cps.substr(0, size_t(characterLimit)));
    }
    if (next == text_) return;
    text_ = next;
    Refresh();
    onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
    if (!CanEdit() || focused_) return;
    // The old field ends its edit first, so its onEndEdit runs before this one takes the focus.
    if (InputField* other = gFocused.get(); other && other != this) other->DeactivateInputField();
    focused_ = true;
    gFocused = this;
    EventSystem::Get().SetSelected(gameObject());
    Refresh();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the selection changes: OnDeselect leads back here, and the guard above then
    // stops a second onEndEdit.
    focused_ = false;
    if (gFocused.get() == this) gFocused.reset();
    if (EventSystem::Get().currentSelected() == gameObject()) EventSystem::Get().SetSelected(nullptr);
    Refresh();
    onEndEdit.Invoke(text_);
}

bool InputField::SendText(const std::string& utf8) {
    InputField* f = gFocused.get();
    if (!f || !f->CanEdit()) return false;
    std::string clean;
    for (char c : utf8)
        if (c != '\n' && c != '\r' && c != '\t') clean.push_back(c);
    f->SetText(f->text_ + clean);
    return true;
}

bool InputField::SendKey(Key key) {
    InputField* f = gFocused.get();
    if (!f || !f->CanEdit()) return false;
    if (key == Key::Submit) {
        f->DeactivateInputField();
    } else {
        std::u32string cps = DecodeUtf8(f->text_);
        if (!cps.empty()) {
            // Removes one whole code point, however many bytes it takes. With empty text the key
            // still counts as handled.
            cps.pop_back();
            f->SetText(EncodeUtf8(cps));
        }
    }
    return true;
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::LateUpdate() { Refresh(); }

void InputField::Refresh() {
    if (Text* t = textComponent.get()) {
        // A blinking caret while focused (half a second on, half off, real time).
        const bool caret = focused_ && std::fmod(Time::unscaledTime, 1.0) < 0.5;
        t->SetText(caret ? text_ + "|" : text_);
    }
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty() && !focused_);
}

void InputField::Reflect(FieldVisitor& f) {
    f.Field("text", text_);
    f.Field("textComponent", textComponent);
    f.Field("placeholder", placeholder);
    f.Field("characterLimit", characterLimit);
    f.Field("contentType", contentType, {"Standard", "Digits"});
    f.Field("interactable", interactable);
}

}  // namespace eng
