// LocalizeManager: the language table and the font of each language.
//
// One manager lives in the main scene. SetupLanguage (LanguageSetup.h) builds its tables
// and picks the language at start; the language dialog sets CurrentLanguage later, and
// every live TextLocalize label follows. GetText gives the current language's text for a
// key, or nullopt when the table has no such key.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "localization/LanguageType.h"
#include "localization/LocalizeTable.h"

namespace eng {
class Font;
struct TextAsset;
}  // namespace eng

namespace scr {

struct LanguageFont {
    std::shared_ptr<eng::Font> font;
    LanguageType language = LanguageType::UNKNOWN;
    void Reflect(eng::FieldVisitor& f);
};

class LocalizeManager : public eng::Component {
public:
    std::shared_ptr<eng::TextAsset> textAsset;
    std::vector<LanguageFont> languageFont;

    // The cached manager; on first use found among the loaded objects and kept across
    // scene changes. Null when the scene has none.
    static LocalizeManager* Instance();

    void BuildFontData();
    void BuildLanguageData();
    LanguageType CurrentLanguage() const { return currentLanguage; }
    void SetCurrentLanguage(LanguageType value);
    std::optional<std::string> GetText(const std::string& key) const;
    std::shared_ptr<eng::Font> GetFont() const;
    bool IsReady() const { return isReady; }
    void SetReady(bool ready) { isReady = ready; }

    void Reflect(eng::FieldVisitor& f) override;
    void OnDestroy() override;

private:
    LanguageType currentLanguage = LanguageType::UNKNOWN;
    std::unordered_map<std::string, std::string> currentData;
    std::map<LanguageType, std::shared_ptr<eng::Font>> fontData;
    LocalizeRows data;
    bool isReady = false;
};

}  // namespace scr
