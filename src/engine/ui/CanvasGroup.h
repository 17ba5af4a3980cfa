// CanvasGroup: alpha and input switches for a whole subtree of UI elements.
//
//     group->SetAlpha(0);                 // children draw multiplied by the product of groups
//     group->blocksRaycasts = false;      // the pointer passes through everything below it
//     group->interactable = false;        // buttons and fields below ignore the pointer
//
// Traps: an element of a non-interactable group still catches the pointer (so the world
// behind it gets nothing); use blocksRaycasts = false to let the pointer through.
// ignoreParentGroups makes this group the last one whose values count.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Types.h"

namespace eng {

class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = Clamp01(a); }
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void Reflect(FieldVisitor& f) override;

private:
    float alpha_ = 1;
};

// What the groups above (and on) an object say, multiplied / combined up to the canvas.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
class GameObject;
GroupState GroupStateOf(const GameObject* go);

}  // namespace eng
