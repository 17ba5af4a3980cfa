/*
 * Moves the highlight between the language entries and applies the choice. Show finds the entry
 * from the manager's language; SelectLanguage then lights the new entry, stores it, switches the
 * game and saves, in that order. current_ remembers the lit entry, so a new choice has only that
 * one to clear.
 */
#include "screens/LanguageController.h"

#include "audio/AudioManager.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/persist/PlayerPrefs.h"
#include "localization/LocalizeManager.h"
#include "player/SerializeEventHandler.h"

namespace scr {

void LanguageController::Show() {
    LocalizeManager* manager = LocalizeManager::Instance();
    const LanguageType language = manager ? manager->CurrentLanguage() : LanguageType::UNKNOWN;
    // An entry left lit from an earlier visit would show two choices at once.
    current_.reset();
    for (const auto& s : selections) {
        if (!s) continue;
        if (s->language == language) {
            current_ = s.get();
            s->Select();
        } else {
            s->Deselect();
        }
    }
    ShowDialog();
}

void LanguageController::SelectLanguage(int selectionId) {
    AudioManager::PlaySFX(SFXId::Button);
    if (selectionId < 0 || selectionId >= static_cast<int>(selections.size()) || !selections[selectionId]) {
        eng::Log::Warning("language dialog: no entry ", selectionId, " (it has ", selections.size(), ")");
        return;
    }
    // Both tests come before any change, so a refused entry leaves the highlight, the stored value
    // and the language as they were.
    if (selections[selectionId]->language == LanguageType::UNKNOWN) {
        eng::Log::Warning("language dialog: entry ", selectionId, " names no language");
        return;
    }
    if (current_) current_->Deselect();
    current_ = selections[selectionId].get();
    current_->Select();
    const LanguageType language = current_->language;
    // The enum's number is what gets stored, so reordering LanguageType would change the meaning
    // of choices already saved.
    eng::PlayerPrefs::SetInt(kLanguageKey, static_cast<int>(language));
    if (LocalizeManager* manager = LocalizeManager::Instance()) manager->SetCurrentLanguage(language);
    SaveProgress("language " + LanguageTypeNames()[static_cast<size_t>(language)] + " chosen");
}

void LanguageController::Close() {
    AudioManager::PlaySFX(SFXId::Button);
    CloseDialog();
}

void LanguageController::Reflect(eng::FieldVisitor& f) {
    Dialog::Reflect(f);
    f.Field("selections", selections);
}

}  // namespace scr
