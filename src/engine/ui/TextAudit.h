// TextAudit: what a reader would find wrong with the texts of a canvas as it stands now.
//
//     eng::TextAuditOptions options;  options.margin = 12;   // canvas units
//     eng::TextAudit audit = eng::AuditTexts(*canvas, dialogRoot, options);
//     for (const eng::TextProblem& p : audit.problems) ADD_FAILURE() << eng::Describe(p);
//     // audit.texts: how many texts were looked at (none: the screen was not showing)
//
// Every visible text (active, non-empty, not faded out by its groups) under `within` (the
// whole canvas when null) is laid out as it draws, at the canvas' current scale:
//   - Overflow: even at its smallest size a line is wider than its rectangle or the lines
//     are taller than it;
//   - WordBreak: a line ends where the language's rules allow no break (a word was cut);
//   - Clipped: drawn glyphs reach past the screen's edge or a RectMask while the text's
//     own rectangle lies inside it (one scrolled out of view is not cut, only hidden);
//   - TooClose: drawn glyphs come nearer than `margin` to a control (Button, InputField)
//     the text is not part of (the control is neither an ancestor nor around it).
// Glyph boxes are the drawn pixels, not the font's line boxes.
#pragma once

#include <string>
#include <vector>

namespace eng {

class Canvas;
class GameObject;

struct TextAuditOptions {
    float margin = 12;  // canvas units
};

struct TextProblem {
    enum class Kind { Overflow, WordBreak, Clipped, TooClose };
    Kind kind = Kind::Overflow;
    GameObject* text = nullptr;
    GameObject* control = nullptr;  // TooClose only
    std::string detail;
};

struct TextAudit {
    std::vector<TextProblem> problems;
    int texts = 0;
};

TextAudit AuditTexts(Canvas& canvas, GameObject* within = nullptr, const TextAuditOptions& options = {});

// "Hud/Top/Description \"...\": detail"
std::string Describe(const TextProblem& problem);
// The object's path from its root, "Hud/Top/Description".
std::string ObjectPath(const GameObject* go);

}  // namespace eng
