/*
 * Measures the texts of a canvas as they draw and collects what breaks the layout rules.
 * AuditTexts walks the canvas once to gather visible texts and enabled controls, and tests the
 * texts only afterwards, so a control met late in the walk still counts against an earlier text.
 * The tests compare the layout, in pixels, or the ink boxes, in canvas units, with a limit and
 * append a TextProblem. Describe turns such a problem into a readable message.
 */
#include "engine/ui/TextAudit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiWalk.h"

namespace eng {

namespace {

struct PlacedText {
    Text* text;
    UiPlacement place;
    UiClip clip;
};

struct Control {
    GameObject* go;
    Rect box;
};

// Climbs the parents starting at go itself, so an object counts as under itself.
bool IsUnder(const GameObject* go, const GameObject* root) {
    for (const Transform* t = &go->transform(); t; t = t->parent())
        if (t->gameObject() == root) return true;
    return false;
}

// The slack absorbs rounding: an edge 0.005 outside still counts as inside, one 0.02 outside does
// not.
bool Inside(const Rect& inner, const Rect& outer, float slack = 0.01f) {
    return inner.xMin() >= outer.xMin() - slack && inner.yMin() >= outer.yMin() - slack &&
           inner.xMax() <= outer.xMax() + slack && inner.yMax() <= outer.yMax() + slack;
}

// An axis on which the boxes overlap adds 0, so touching or overlapping boxes are 0 apart; 3 apart
// across and 4 apart upwards gives 5.
float Gap(const Rect& a, const Rect& b) {
    const float dx = std::max({0.0f, a.xMin() - b.xMax(), b.xMin() - a.xMax()});
    const float dy = std::max({0.0f, a.yMin() - b.yMax(), b.yMin() - a.yMax()});
    return std::hypot(dx, dy);
}

std::string Fmt(float v) {
    std::ostringstream s;
    s << std::lround(v);
    return s.str();
}

}  // namespace

std::string ObjectPath(const GameObject* go) {
    std::string path;
    // Parents go in front: "Description", then "Top/Description", then "Hud/Top/Description". A
    // null object gives an empty path.
    for (const Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        path = t->gameObject()->name() + (path.empty() ? "" : "/" + path);
    return path;
}

// Reads the live object, so call it before p.text is destroyed.
std::string Describe(const TextProblem& p) {
    std::string s = ObjectPath(p.text);
    if (p.text)
        if (const Text* t = p.text->GetComponent<Text>()) s += " \"" + t->text() + "\"";
    return s + ": " + p.detail;
}

TextAudit AuditTexts(Canvas& canvas, GameObject* within, const TextAuditOptions& options) {
    std::vector<PlacedText> texts;
    std::vector<Control> controls;
    WalkCanvas(canvas, [&](GameObject* go, const UiPlacement& place, const GroupState& groups, const UiClip& clip) {
        // Returning here drops controls as well, so a text under `within` is not measured against
        // a button outside it.
        if (groups.alpha <= 0 || (within && !IsUnder(go, within))) return;
        for (Text* t : go->GetComponents<Text>())
            if (t->enabled() && !t->text().empty()) texts.push_back({t, place, clip});
        const bool control = [&] {
            for (Button* b : go->GetComponents<Button>())
                if (b->enabled()) return true;
            for (InputField* f : go->GetComponents<InputField>())
                if (f->enabled()) return true;
            return false;
        }();
        if (control) controls.push_back({go, CanvasBox(place)});
    });

    const float scale = canvas.scaleFactor();
    const Rect screen{0, 0, canvas.size().x, canvas.size().y};
    TextAudit audit;
    audit.texts = int(texts.size());
    std::vector<TextProblem>& out = audit.problems;
    for (PlacedText& pt : texts) {
        Text& text = *pt.text;
        GameObject* go = text.gameObject();
        const Rect& rect = pt.place.rect;
        const TextLayout layout = text.Layout(scale, {rect.width, rect.height});
        auto report = [&](TextProblem::Kind kind, std::string detail, GameObject* control) {
            out.push_back({kind, go, control, std::move(detail)});
        };
        const std::u32string chars = DecodeUtf8(text.text());
        const std::vector<size_t> breaks = LineBreaks(chars, text.language);
        // The first line follows no break, and a line after "\n" may start anywhere; other starts
        // must be in the ascending list of breaks. For "ab cd" that list is 3 and 5, so a line
        // starting at 1 is reported.
        for (size_t i = 1; i < layout.lines.size(); ++i) {
            const size_t at = layout.lines[i].begin;
            if (at > 0 && chars[at - 1] == U'\n') continue;
            if (!std::binary_search(breaks.begin(), breaks.end(), at))
                report(TextProblem::Kind::WordBreak,
                       "line " + std::to_string(i + 1) + " \"" + layout.lines[i].text + "\" starts inside a word (" +
                           (text.language.empty() ? "common" : text.language) + " rules)",
                       nullptr);
        }
        // A cut word makes fits false too, but the loop above has already reported it as a
        // WordBreak.
        if (!layout.fits && !layout.wordCut) {
            report(TextProblem::Kind::Overflow,
                   std::to_string(layout.lines.size()) + " lines of " + std::to_string(layout.width) + " x " +
                       std::to_string(layout.height) + " px at " + std::to_string(layout.px) +
                       " px (the smallest allowed) do not fit the box of " + Fmt(rect.width * scale) + " x " +
                       Fmt(rect.height * scale) + " px",
                   nullptr);
        }

        const Rect own = CanvasBox(pt.place);
        std::vector<Rect> ink;
        // InkLines answers in the text's element space; pairing a box with the text's own toCanvas
        // brings it into the space of `screen` and the control boxes.
        for (const Rect& r : text.InkLines(scale, rect)) ink.push_back(CanvasBox({r, pt.place.toCanvas}));
        for (const Rect& r : ink) {
            if (Inside(own, screen) && !Inside(r, screen)) {
                report(TextProblem::Kind::Clipped, "glyphs run off the screen", nullptr);
                break;
            }
            if (pt.clip.active && Inside(own, pt.clip.rect) && !Inside(r, pt.clip.rect)) {
                report(TextProblem::Kind::Clipped, "glyphs are cut by the mask above", nullptr);
                break;
            }
        }
        for (const Control& c : controls) {
            if (IsUnder(go, c.go) || Inside(own, c.box)) continue;  // the text is part of it
            // Without ink this stays at the maximum, so no TooClose is reported.
            float nearest = std::numeric_limits<float>::max();
            for (const Rect& r : ink) nearest = std::min(nearest, Gap(r, c.box));
            if (nearest < options.margin)
                report(TextProblem::Kind::TooClose,
                       "glyphs " + Fmt(nearest) + " units from " + ObjectPath(c.go) + " (at least " +
                           Fmt(options.margin) + ")",
                       c.go);
        }
    }
    return audit;
}

}  // namespace eng
