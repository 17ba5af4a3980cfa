/*
 * Builds small screens of text, buttons and masks, audits each canvas and compares the kinds of
 * problem reported with those expected. Each row's build function fills a fresh canvas, which
 * AuditTexts then inspects without an engine step. Most faults sit next to a similar layout that
 * must stay silent, so the table pins down both what is reported and what is not.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "UiTestUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAudit.h"

using namespace eng;
using Kind = TextProblem::Kind;

namespace {

class TextAuditTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Graphics::SetScreenSize(540, 960);  // half the reference: two canvas units a pixel
    }
    void TearDown() override { Engine::Get().Reset(); }
};

// Centred text keeps its glyphs around the middle of the box, so gaps to neighbours depend on the
// text's width, not the box's. The component is returned so that a case can still pin its minimum
// size.
Text* AddText(RectTransform* rt, const char* s, int size, bool wrap = true) {
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->SetText(s);
    t->SetFontSize(size);
    t->alignment = TextAnchor::MiddleCenter;
    t->wrap = wrap;
    t->language = "en";
    return t;
}

RectTransform* AddButton(GameObject* parent, Vec2 pos, Vec2 size) {
    RectTransform* rt = uitest::MakeRect(parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size, {0.5f, 0.5f}, "Button");
    rt->gameObject()->AddComponent<Button>();
    return rt;
}

}  // namespace

// One small screen per fault, and its near misses, each audited on its own.
TEST_F(TextAuditTest, ReportsWhatAReaderWouldSee) {
    struct Case {
        const char* what;
        std::function<void(GameObject* canvas)> build;
        std::set<Kind> expected;
        int seen = 1;  // texts the audit looks at
    };
    const Vec2 mid{0.5f, 0.5f};
    const Case cases[] = {
        {"fits, far from the button",
         [&](GameObject* c) {
             AddText(uitest::MakeRect(c, mid, mid, {0, 300}, {400, 100}), "A letter for you", 40);
             AddButton(c, {0, -300}, {150, 150});
         },
         {}},
        {"beside a button",
         [&](GameObject* c) {
             // The box reaches x = 200, past the button's left edge at 230 - 75 = 155, so the
             // distance that counts is the one from the glyphs.
             AddText(uitest::MakeRect(c, mid, mid, {0, 0}, {400, 100}), "A letter for you", 40);
             AddButton(c, {230, 0}, {150, 150});  // its left edge 4 units from the glyphs
         },
         {Kind::TooClose}},
        {"a button's own label",
         [&](GameObject* c) {
             RectTransform* b = AddButton(c, {0, 0}, {420, 120});
             AddText(uitest::MakeRect(b->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0}), "A letter for you", 40);
         },
         {}},
        {"a label laid over a button",
         [&](GameObject* c) {
             // The button encloses the whole text box, so the text passes as a label although it
             // is a sibling, not a child.
             AddButton(c, {0, 0}, {420, 120});
             AddText(uitest::MakeRect(c, mid, mid, {0, 0}, {400, 100}), "A letter for you", 40);
         },
         {}},
        {"faded out beside a button",
         [&](GameObject* c) {
             RectTransform* g = uitest::MakeRect(c, {0, 0}, {1, 1}, {0, 0}, {0, 0});
             // Same placing as the case beside a button; at alpha 0 the text is not even counted,
             // hence the 0 for texts seen.
             g->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0);
             AddText(uitest::MakeRect(g->gameObject(), mid, mid, {0, 0}, {400, 100}), "A letter for you", 40);
             AddButton(c, {230, 0}, {150, 150});
         },
         {},
         0},
        {"a word wider than its box",
         [&](GameObject* c) {
             // The word has no space to wrap at, while a height of 200 leaves room for its pieces,
             // so no overflow joins the break.
             AddText(uitest::MakeRect(c, mid, mid, {0, 0}, {200, 200}), "Freischaltenfreischalten", 40);
         },
         {Kind::WordBreak}},
        {"lines taller than the box",
         [&](GameObject* c) {
             AddText(uitest::MakeRect(c, mid, mid, {0, 0}, {240, 44}), "Tidak, terima kasih", 40);
         },
         {Kind::Overflow}},
        {"shrinks into its box",
         [&](GameObject* c) {
             // The minimum size keeps its default here, which leaves the text room to shrink; the
             // cases that set it to 40 take that away.
             AddText(uitest::MakeRect(c, mid, mid, {0, 0}, {300, 60}), "Tidak, terima kasih", 36, false);
         },
         {}},
        {"spills out of the mask that holds it",
         [&](GameObject* c) {
             RectTransform* m = uitest::MakeRect(c, mid, mid, {0, 0}, {300, 60});
             m->gameObject()->AddComponent<RectMask>();
             Text* t = AddText(uitest::MakeRect(m->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0}), "Tidak, terima kasih",
                               40, false);
             // With the minimum equal to the font size nothing can shrink, and the box fills the
             // mask exactly, so whatever leaves the box is also cut by the mask.
             t->minFontSize = 40;
         },
         {Kind::Overflow, Kind::Clipped}},
        {"scrolled out of its mask",
         [&](GameObject* c) {
             RectTransform* m = uitest::MakeRect(c, mid, mid, {0, 0}, {300, 300});
             m->gameObject()->AddComponent<RectMask>();
             // The box spans 170 to 270 above the centre and the mask ends at 150. Text wholly out
             // of view is counted but is no fault.
             AddText(uitest::MakeRect(m->gameObject(), mid, mid, {0, 220}, {300, 100}), "Level 12", 40);
         },
         {}},
        {"spills past the screen's edge",
         [&](GameObject* c) {
             // The box ends at 390 + 150 = 540 from the centre, exactly the canvas edge, so any
             // spill to the right leaves the screen.
             Text* t = AddText(uitest::MakeRect(c, mid, mid, {390, 0}, {300, 60}), "Tidak, terima kasih", 40, false);
             t->minFontSize = 40;
         },
         {Kind::Overflow, Kind::Clipped}},
        {"laid out beyond the screen",
         [&](GameObject* c) {
             // Spans 600 to 1000 from the centre, wholly beyond the edge at 540, and is treated
             // like text scrolled away.
             AddText(uitest::MakeRect(c, mid, mid, {800, 0}, {400, 100}), "A letter for you", 40);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous row's objects, so that only this row's texts are counted.
        Engine::Get().Reset();
        GameObject* canvas = uitest::MakeCanvas({1080, 1920}, 0);
        c.build(canvas);
        std::set<Kind> kinds;
        std::string said;
        const TextAudit audit = AuditTexts(*canvas->GetComponent<Canvas>());
        EXPECT_EQ(audit.texts, c.seen);
        for (const TextProblem& p : audit.problems) {
            kinds.insert(p.kind);
            said += Describe(p) + "\n";
        }
        // Compares sets, so several problems of one kind count once; the descriptions are printed
        // only on a mismatch.
        EXPECT_EQ(kinds, c.expected) << said;
    }
}
