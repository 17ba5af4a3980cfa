/*
 * Builds a small UI tree in code: a root with its own canvas, a dark, nearly opaque panel
 * stretched over it and a wrapped, centred text inside the panel. The root is kept across scene
 * loads, and the font is chosen last, by whether it can draw the given line.
 */
#include "app/ProblemScreen.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace scr {

void ShowProblemScreen(const std::string& line) {
    eng::GameObject* root = eng::GameObject::Create("ProblemScreen");
    eng::DontDestroyOnLoad(root);
    root->AddComponent<eng::RectTransform>();
    root->AddComponent<eng::Canvas>()->sortingOrder = 31000;  // above the toast
    auto* scaler = root->AddComponent<eng::CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;

    eng::GameObject* panel = eng::GameObject::Create("Panel");
    panel->transform().SetParent(&root->transform(), false);
    auto* prt = panel->AddComponent<eng::RectTransform>();
    prt->anchorMin = {0, 0};
    prt->anchorMax = {1, 1};
    prt->sizeDelta = {0, 0};
    panel->AddComponent<eng::Image>()->SetColor({0.08f, 0.08f, 0.1f, 0.92f});

    eng::GameObject* label = eng::GameObject::Create("Text");
    label->transform().SetParent(&panel->transform(), false);
    auto* lrt = label->AddComponent<eng::RectTransform>();
    lrt->anchorMin = {0, 0};
    lrt->anchorMax = {1, 1};
    // With the anchors at the parent's corners this is added to the parent's size: on 1080 x 1920
    // the text gets 960 x 1520, a margin of 60 at each side and 200 above and below.
    lrt->sizeDelta = {-120, -400};
    auto* text = label->AddComponent<eng::Text>();
    text->SetFontSize(46);
    text->alignment = eng::TextAnchor::MiddleCenter;
    text->wrap = true;
    text->SetText("The game cannot start:\n\n" + line);
    // Latin faces lack CJK signs; the CJK face has everything.
    std::shared_ptr<eng::Font> f = eng::Font::Default();
    // Tests the passed line alone, since the heading above it is plain Latin; a missing default
    // font takes the same fallback.
    if (!f || !f->MissingGlyphs(line).empty()) f = eng::Font::ForLanguage("zh-cn");
    text->SetFont(f);
}

}  // namespace scr
