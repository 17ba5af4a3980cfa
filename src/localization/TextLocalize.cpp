#include "localization/TextLocalize.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "localization/LocalizeManager.h"

namespace scr {

void TextLocalize::Reflect(eng::FieldVisitor& f) {
    f.Field("textObject", textObject);
    f.Field("key", key);
}

void TextLocalize::Awake() {
    if (!textObject) textObject = gameObject()->GetComponent<eng::Text>();
    instances.push_back(this);
    registered_ = true;
    LocalizeManager* manager = LocalizeManager::Instance();
    if (!key.empty() && manager && manager->IsReady()) UpdateTextAndFont();
}

void TextLocalize::OnDestroy() {
    if (registered_) std::erase(instances, this);
    registered_ = false;
}

std::vector<eng::Ref<TextLocalize>> TextLocalize::Snapshot() {
    return {instances.begin(), instances.end()};
}

void TextLocalize::Show() {
    if (!textObject || !text_ || text_->empty()) return;
    textObject->SetText(*text_ + postFix_.value_or(""));
}

void TextLocalize::UpdateTextAndFont() {
    LocalizeManager* manager = LocalizeManager::Instance();
    if (!manager) return;
    text_ = manager->GetText(key);
    Show();
    auto font = manager->GetFont();
    if (font && textObject && textObject->font() != font) textObject->SetFont(font);
    // Lines break by the rules of the language shown (Korean keeps its words whole).
    if (textObject) textObject->language = LanguageCode(manager->CurrentLanguage());
}

void TextLocalize::SetPostFix(const std::string& value) {
    postFix_ = value;
    Show();
}

}  // namespace scr
