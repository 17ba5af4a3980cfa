/*
 * Picks the start-up language and puts the localization manager into use. SetupLanguage builds the
 * manager's tables, settles on a valid language number, stores it and applies it.
 * DefaultLanguageFor supplies the device's language for when nothing usable is stored.
 */
#include "localization/LanguageSetup.h"

#include "engine/core/Log.h"
#include "engine/persist/PlayerPrefs.h"
#include "localization/LocalizeManager.h"

namespace scr {

LanguageType DefaultLanguageFor(eng::SystemLanguage system) {
    using S = eng::SystemLanguage;
    // The two enums are matched by name, so neither depends on the other's numbering.
    switch (system) {
        case S::Chinese: return LanguageType::CHINESE;
        case S::Dutch: return LanguageType::DUTCH;
        case S::English: return LanguageType::ENGLISH;
        case S::French: return LanguageType::FRENCH;
        case S::German: return LanguageType::GERMAN;
        case S::Indonesian: return LanguageType::INDONESIAN;
        case S::Italian: return LanguageType::ITALIAN;
        case S::Japanese: return LanguageType::JAPANESE;
        case S::Korean: return LanguageType::KOREAN;
        case S::Portuguese: return LanguageType::PORTUGUESE;
        case S::Russian: return LanguageType::RUSSIAN;
        case S::Spanish: return LanguageType::SPANISH;
        case S::Vietnamese: return LanguageType::VIETNAMESE;
        default: return LanguageType::ENGLISH;
    }
}

void SetupLanguage(LocalizeManager& manager) {
    // Both builds must come before SetCurrentLanguage, which copies its column out of the finished
    // table and refreshes the labels at once.
    manager.BuildFontData();
    manager.BuildLanguageData();
    manager.SetReady(true);

    const LanguageType fallback = DefaultLanguageFor(eng::GetSystemLanguage());
    // With nothing stored this returns the fallback, which passes the check below. Valid values
    // run from 1 to 13, so 0 and 14 are both replaced.
    int stored = eng::PlayerPrefs::GetInt("language", static_cast<int>(fallback));
    // UNKNOWN has no column of its own (cell 0 is the key), so it is not a choice either.
    if (stored < static_cast<int>(LanguageType::ENGLISH) || stored > static_cast<int>(LanguageType::INDONESIAN)) {
        eng::Log::Error("stored language ", stored, " is not a known language; using ",
                        LanguageTypeNames()[static_cast<size_t>(fallback)]);
        stored = static_cast<int>(fallback);
    }
    // A rejected number is overwritten as well, so it does not stay in the store.
    eng::PlayerPrefs::SetInt("language", stored);
    manager.SetCurrentLanguage(static_cast<LanguageType>(stored));
}

}  // namespace scr
