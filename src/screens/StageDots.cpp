/*
 * Draws a centred row of stage dots from a small pool of child images. Show sets the counts,
 * creates dots as needed and styles each through Look, while LateUpdate moves the whole row under
 * the followed text.
 */
#include "screens/StageDots.h"

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace scr {

// Grows the pool up to index i and keeps the dots for later calls; i must not be negative.
eng::Image* StageDots::Dot(int i) {
    while (static_cast<int>(dots_.size()) <= i) {
        auto* go = eng::GameObject::Create("Dot" + std::to_string(dots_.size()));
        go->transform().SetParent(&transform(), false);
        auto* rt = go->AddComponent<eng::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
        rt->sizeDelta = {dotSize, dotSize};
        auto* image = go->AddComponent<eng::Image>();
        image->SetSprite(dotSprite);
        // Keeps the dots from catching presses meant for what lies behind them.
        image->raycastTarget = false;
        dots_.emplace_back(image);
    }
    return dots_[size_t(i)].get();
}

void StageDots::Show(int done, int count) {
    shown_ = count >= 2 ? count : 0;
    done_ = done;
    // Also visits dots left from a longer row: going from 5 stages to 3 switches dots 3 and 4 off.
    for (int i = 0; i < std::max(shown_, static_cast<int>(dots_.size())); ++i) {
        eng::Image* dot = Dot(i);
        if (!dot) continue;
        dot->gameObject()->SetActive(i < shown_);
        if (i >= shown_) continue;
        auto* rt = dot->gameObject()->GetComponent<eng::RectTransform>();
        // Centres the row on its parent: three dots at spacing 50 sit at -50, 0 and 50, two at -25
        // and 25.
        rt->anchoredPosition = {(static_cast<float>(i) - (static_cast<float>(shown_) - 1) / 2) * spacing, 0};
        const int look = Look(i);
        dot->SetColor(look == 0 ? doneColor : look == 1 ? currentColor : aheadColor);
        dot->transform().SetLocalScale(eng::Vec3(look == 1 ? currentScale : 1.0f));
    }
}

// With done equal to the count, as in 3 of 3, all dots look done and none is current.
int StageDots::Look(int i) const {
    if (i < 0 || i >= shown_) return -1;
    return i < done_ ? 0 : i == done_ ? 1 : 2;
}

void StageDots::LateUpdate() {
    if (!follow || !shown_) return;
    auto* rt = gameObject()->GetComponent<eng::RectTransform>();
    auto* text = follow->gameObject()->GetComponent<eng::RectTransform>();
    // Until the text has a drawn height the row stays where it is.
    if (!rt || !text || !(follow->renderedSize().y > 0)) return;
    // The text's top edge, in this row's parent space: both hang from the same parent.
    const eng::Rect r = text->rect();
    const float top = text->anchoredPosition.y + r.y + r.height;
    // With top 100, drawn height 40, gap 18 and dotSize 30 the row lands at 100 - 40 - 18 - 15 =
    // 27.
    rt->anchoredPosition.y = top - follow->renderedSize().y - gap - dotSize / 2;
}

void StageDots::Reflect(eng::FieldVisitor& f) {
    f.Field("dotSprite", dotSprite);
    f.Field("dotSize", dotSize);
    f.Field("spacing", spacing);
    f.Field("currentScale", currentScale);
    f.Field("doneColor", doneColor);
    f.Field("currentColor", currentColor);
    f.Field("aheadColor", aheadColor);
    f.Field("follow", follow);
    f.Field("gap", gap);
}

void RegisterStageDots() { eng::ComponentRegistry::Register<StageDots>("StageDots"); }

}  // namespace scr
