#include "localization/LocalizeManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TextAsset.h"
#include "engine/ui/Font.h"
#include "localization/TextLocalize.h"
#include "shared/GameContext.h"

#include <unordered_map>

namespace scr {

void LanguageFont::Reflect(eng::FieldVisitor& f) {
    f.Field("font", font);
    f.Field("language", language, LanguageTypeNames());
}

void LocalizeManager::Reflect(eng::FieldVisitor& f) {
    f.Field("textAsset", textAsset);
    f.Field("languageFont", languageFont);
}

LocalizeManager* LocalizeManager::Instance() {
    GameContext* ctx = GameContext::TryActive();
    if (!ctx) return nullptr;
    eng::Ref<LocalizeManager>& instance = ctx->Get<InstanceSlot<LocalizeManager>>().instance;
    if (!instance) {
        instance = eng::FindObjectOfType<LocalizeManager>();
        if (instance) eng::DontDestroyOnLoad(instance->gameObject());
    }
    return instance.get();
}

void LocalizeManager::OnDestroy() { ClearSlotInstance(this); }

void LocalizeManager::BuildFontData() {
    fontData.clear();
    for (const LanguageFont& lf : languageFont) {
        // The first font listed for a language wins.
        if (fontData.count(lf.language)) {
            eng::Log::Warning("language font listed twice: ", LanguageTypeNames()[static_cast<size_t>(lf.language)]);
            continue;
        }
        fontData[lf.language] = lf.font;
    }
}

namespace {
// A table that is not a table at all (a wrong file, garbage) would say the same thing
// for every line; a few lines say enough.
constexpr int kBadLinesLogged = 20;

// A 50-byte string becomes 37 bytes plus three dots; one of exactly 40 stays whole.
std::string Shortened(const std::string& s) { return s.size() > 40 ? s.substr(0, 37) + "..." : s; }
}  // namespace

void LocalizeManager::BuildLanguageData() {
    const std::string& text = textAsset ? textAsset->text : std::string();
    const std::string file = textAsset ? textAsset->path : std::string("(no table)");
    // Faults share one budget of lines; the rest are summed up in one more.
    int logged = 0, moreShort = 0, moreRepeated = 0;
    data = ParseLocalizeTable(text, [&](size_t line, const std::vector<std::string>& cells) {
        if (logged == kBadLinesLogged) {
            ++moreShort;
            return;
        }
        ++logged;
        eng::Log::Error("language table ", file, ", line ", line, ": \"", Shortened(cells.front()), "\" has ",
                        cells.size(), cells.size() == 1 ? " cell" : " cells", ", expected 14");
    });
    // A key written twice (a merge that kept both sides does it silently) shows only the
    // first line's texts; say so, naming both lines.
    std::unordered_map<std::string, size_t> firstLine;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i].empty() || data[i][0].empty()) continue;
        auto [it, added] = firstLine.emplace(data[i][0], i + 1);
        if (added) continue;
        if (logged == kBadLinesLogged) {
            ++moreRepeated;
            continue;
        }
        ++logged;
        eng::Log::Error("language table ", file, ", line ", i + 1, ": key \"", Shortened(data[i][0]),
                        "\" is already on line ", it->second, "; line ", it->second, "'s texts are used");
    }
    if (moreRepeated == 0 && moreShort > 0)
        eng::Log::Error("language table ", file, ": ", moreShort, " more lines without 14 cells");
    else if (moreRepeated > 0)
        eng::Log::Error("language table ", file, ": ", moreShort + moreRepeated, " more faulty lines (", moreShort,
                        " without 14 cells, ", moreRepeated, " with a key already used)");
}

void LocalizeManager::SetCurrentLanguage(LanguageType value) {
    // currentData is refilled, and labels refreshed, only when the language changes.
    if (value == currentLanguage) return;
    currentLanguage = value;
    currentData.clear();
    // The enum value is the column: GERMAN is 8, so row[8] is the text and row[0] its key.
    const size_t column = static_cast<size_t>(value);
    for (const auto& row : data) {
        // Short lines and repeated keys are table faults: the first complete entry wins.
        if (column >= row.size()) continue;
        currentData.emplace(row[0], row[column]);
    }
    // A label's refresh may create or destroy labels; walk a snapshot.
    for (const eng::Ref<TextLocalize>& label : TextLocalize::Snapshot())
        if (label) label->UpdateTextAndFont();
}

// An empty optional lets the caller tell a missing key from a text that is empty.
std::optional<std::string> LocalizeManager::GetText(const std::string& key) const {
    auto it = currentData.find(key);
    if (it == currentData.end()) return std::nullopt;
    return it->second;
}

// Null when the current language has no font listed.
std::shared_ptr<eng::Font> LocalizeManager::GetFont() const {
    auto it = fontData.find(currentLanguage);
    return it == fontData.end() ? nullptr : it->second;
}

}  // namespace scr
