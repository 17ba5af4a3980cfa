/*
 * Shows one short message near the bottom of the screen, fading in and out. Show builds the
 * objects when gToast holds no view, then hands the message to Display, which restarts the
 * countdown. Update runs it down, Apply turns the time left into the group's alpha, and at zero
 * the object is switched off until the next Display.
 */
#include "engine/ui/ToastView.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {
Ref<ToastView> gToast;
}

ToastView* ToastView::Current() { return gToast.get(); }

void ToastView::Show(const std::string& message) {
    if (!gToast) {
        GameObject* root = GameObject::Create("Toast");
        DontDestroyOnLoad(root);
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>()->sortingOrder = 30000;
        auto* scaler = root->AddComponent<CanvasScaler>();
        scaler->referenceResolution = {1080, 1920};
        scaler->matchWidthOrHeight = 0.5f;
        auto* group = root->AddComponent<CanvasGroup>();
        group->blocksRaycasts = false;
        group->interactable = false;

        GameObject* panel = GameObject::Create("Panel");
        panel->transform().SetParent(&root->transform(), false);
        auto* prt = panel->AddComponent<RectTransform>();
        prt->anchorMin = prt->anchorMax = {0.5f, 0};
        prt->pivot = {0.5f, 0};
        prt->anchoredPosition = {0, 220};
        prt->sizeDelta = {940, 150};
        panel->AddComponent<Image>()->SetColor({0.08f, 0.08f, 0.1f, 0.85f});

        GameObject* label = GameObject::Create("Text");
        label->transform().SetParent(&panel->transform(), false);
        auto* lrt = label->AddComponent<RectTransform>();
        lrt->anchorMin = {0, 0};
        lrt->anchorMax = {1, 1};
        // Stretched over the 940 by 150 panel, this leaves 880 by 130 for the text.
        lrt->sizeDelta = {-60, -20};
        auto* text = label->AddComponent<Text>();
        text->SetFontSize(44);
        text->alignment = TextAnchor::MiddleCenter;

        ToastView* view = root->AddComponent<ToastView>();
        view->text_ = text;
        view->group_ = group;
        gToast = view;
    }
    gToast->Display(message);
}

void ToastView::Display(const std::string& message) {
    message_ = message;
    // A message arriving while another shows replaces it and fades in afresh; nothing is queued.
    remaining_ = kDuration;
    if (Text* t = text_.get()) {
        t->SetText(message);
        // Latin faces lack CJK signs; the CJK face has everything the game writes.
        std::shared_ptr<Font> f = Font::Default();
        // Chosen anew for each message, so a Latin one after a CJK one returns to the default
        // font.
        if (!f || !f->MissingGlyphs(message).empty()) f = Font::ForLanguage("zh-cn");
        t->SetFont(f);
    }
    gameObject()->SetActive(true);
    Apply();
}

void ToastView::Apply() {
    CanvasGroup* g = group_.get();
    if (!g) return;
    const float shown = kDuration - remaining_;
    // The smallest of full, fade-in and fade-out wins. At the start the fade-in term is 0.0001
    // instead of 0, and AuditTexts skips groups at 0.
    g->SetAlpha(std::min({1.0f, shown / kFade + 0.0001f, remaining_ / kFade}));
}

void ToastView::Update() {
    if (remaining_ <= 0) return;
    // Unscaled time lets the toast run out even at a time scale of 0; the clamp makes the fade end
    // at exactly 0.
    remaining_ = std::max(0.0f, remaining_ - Time::unscaledDeltaTime);
    Apply();
    if (remaining_ <= 0) gameObject()->SetActive(false);
}

}  // namespace eng
