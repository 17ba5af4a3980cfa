// TextLocalize: a label that takes its text (and font) from the language table.
//
// Put it beside a UI Text and give it a key; the label shows the current language's text
// for the key, followed by postFix (SetPostFix(" 12") gives "Level 12"). A key the table
// lacks leaves the label's own text, but the language's font still applies. Every live
// label is refreshed, in creation order, when the language changes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Text;
}

namespace scr {

class TextLocalize : public eng::Component {
public:
    eng::Ref<eng::Text> textObject;
    std::string key;

    void UpdateTextAndFont();
    void SetPostFix(const std::string& value);
    const std::optional<std::string>& text() const { return text_; }
    const std::optional<std::string>& postFix() const { return postFix_; }

    void Awake() override;
    void OnDestroy() override;
    void Reflect(eng::FieldVisitor& f) override;

    // The session's live labels in creation order.
    static std::vector<eng::Ref<TextLocalize>> Snapshot();
    static size_t LiveCount();

private:
    void Show();
    std::optional<std::string> text_;
    std::optional<std::string> postFix_;
    bool registered_ = false;
};

}  // namespace scr
