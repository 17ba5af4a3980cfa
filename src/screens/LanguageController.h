// LanguageController: the language dialog, one LanguageSelection entry per language.
//
// Show() highlights the entry of the language in use and opens the dialog.
// SelectLanguage(i) highlights entry i, stores its language under "language" and
// switches the game to it at once (every localized label follows); the dialog stays
// open until Close().
//     {"type": "Button", "onClick": [{"target": "Canvas/LanguageDialog",
//         "operation": "LanguageController.SelectLanguage", "argumentType": "int", "intArgument":
//         7}]}
// An index outside the list is one warning and changes nothing.
#pragma once

#include <vector>

#include "screens/Dialog.h"
#include "screens/LanguageSelection.h"

namespace scr {

class LanguageController : public Dialog {
public:
    static constexpr const char* kLanguageKey = "language";

    std::vector<eng::Ref<LanguageSelection>> selections;

    void Show();
    void SelectLanguage(int selectionId);
    void Close();

    LanguageSelection* current() const { return current_.get(); }
    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Ref<LanguageSelection> current_;
};

}  // namespace scr
