// Small builders shared by the UI tests.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace uitest {

inline eng::GameObject* MakeCanvas(eng::Vec2 reference = {1080, 1920}, float match = 0) {
    auto* go = eng::GameObject::Create("Canvas");
    go->AddComponent<eng::RectTransform>();
    go->AddComponent<eng::Canvas>();
    auto* s = go->AddComponent<eng::CanvasScaler>();
    s->referenceResolution = reference;
    s->matchWidthOrHeight = match;
    return go;
}

// Anchors {0, 0} to {1, 1} with zero pos and size make the rect fill its parent; the text drawing
// test relies on this to reach the canvas edges. The caller can get the object back through
// gameObject().
inline eng::RectTransform* MakeRect(eng::GameObject* parent, eng::Vec2 aMin, eng::Vec2 aMax, eng::Vec2 pos,
                                    eng::Vec2 size, eng::Vec2 pivot = {0.5f, 0.5f}, const char* name = "Rect") {
    auto* go = eng::GameObject::Create(name);
    // Parented first, so the layout values set below are the last word, whatever parenting does to
    // the transform.
    go->transform().SetParent(&parent->transform(), false);
    auto* rt = go->AddComponent<eng::RectTransform>();
    rt->anchorMin = aMin;
    rt->anchorMax = aMax;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    rt->pivot = pivot;
    return rt;
}

}  // namespace uitest
