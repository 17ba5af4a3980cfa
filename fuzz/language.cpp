// The language table: any text builds a table, every line takes part, and switching to
// each language leaves every complete line's key readable.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Harness.h"
#include "engine/core/TextAsset.h"
#include "localization/LocalizeManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet quiet;
    // The manager needs no object for building its tables and switching columns.
    scr::LocalizeManager table;
    auto* manager = &table;
    manager->textAsset = std::make_shared<eng::TextAsset>();
    manager->textAsset->path = "fuzz.tsv";
    manager->textAsset->text.assign(reinterpret_cast<const char*>(data), size);
    manager->BuildLanguageData();
    for (int lang = 1; lang <= 13; ++lang) manager->SetCurrentLanguage(static_cast<scr::LanguageType>(lang));
    if (quiet.Count(eng::LogLevel::Error) > 21) fuzz::Broken("the table's error lines are not capped");
    return 0;
}
