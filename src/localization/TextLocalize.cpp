/*
 * Keeps a label's text and font in step with the language table. Awake enters the label in a
 * session-wide list and OnDestroy takes it out, while Snapshot hands that list to code that must
 * refresh the labels. The table text and the suffix are stored separately, so either can change
 * and Show joins them again.
 */
#include "localization/TextLocalize.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "localization/LocalizeManager.h"
#include "shared/GameContext.h"

namespace scr {
namespace {
// The session's live labels, in creation order (a game-context value).
struct LiveLabels {
    std::vector<TextLocalize*> list;
};
LiveLabels* Labels() {
    GameContext* ctx = GameContext::TryActive();
    return ctx ? &ctx->Get<LiveLabels>() : nullptr;
}
}  // namespace

void TextLocalize::Reflect(eng::FieldVisitor& f) {
    f.Field("textObject", textObject);
    f.Field("key", key);
}

void TextLocalize::Awake() {
    if (!textObject) textObject = gameObject()->GetComponent<eng::Text>();
    GameContext::Of(*this).Get<LiveLabels>().list.push_back(this);
    registered_ = true;
    LocalizeManager* manager = LocalizeManager::Instance();
    // Before the tables are ready the label keeps its own text and waits for a later
    // UpdateTextAndFont.
    if (!key.empty() && manager && manager->IsReady()) UpdateTextAndFont();
}

void TextLocalize::OnDestroy() {
    if (registered_)
        if (LiveLabels* labels = Labels()) std::erase(labels->list, this);
    registered_ = false;
}

std::vector<eng::Ref<TextLocalize>> TextLocalize::Snapshot() {
    LiveLabels* labels = Labels();
    if (!labels) return {};
    // A copy, so labels created or destroyed during a walk do not disturb the caller's iteration.
    return {labels->list.begin(), labels->list.end()};
}

size_t TextLocalize::LiveCount() {
    LiveLabels* labels = Labels();
    return labels ? labels->list.size() : 0;
}

void TextLocalize::Show() {
    if (!textObject || !text_ || text_->empty()) return;
    textObject->SetText(*text_ + postFix_.value_or(""));
}

void TextLocalize::UpdateTextAndFont() {
    LocalizeManager* manager = LocalizeManager::Instance();
    if (!manager) return;
    // A missing key clears the stored text, so Show leaves the label untouched.
    text_ = manager->GetText(key);
    Show();
    auto font = manager->GetFont();
    if (font && textObject && textObject->font() != font) textObject->SetFont(font);
    // Lines break by the rules of the language shown (Korean keeps its words whole).
    if (textObject) textObject->language = LanguageCode(manager->CurrentLanguage());
}

void TextLocalize::SetPostFix(const std::string& value) {
    // Kept even when there is no text yet. Each value replaces the last: " 12" then " 13" shows
    // "Level 13".
    postFix_ = value;
    Show();
}

}  // namespace scr
