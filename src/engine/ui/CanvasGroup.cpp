/*
 * Folds the groups on an object and its ancestors into one GroupState, and passes a group's fields
 * to a visitor, clamping alpha afterwards.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace eng {

void CanvasGroup::Reflect(FieldVisitor& f) {
    f.Field("alpha", alpha_);
    alpha_ = Clamp01(alpha_);
    f.Field("interactable", interactable);
    f.Field("blocksRaycasts", blocksRaycasts);
    f.Field("ignoreParentGroups", ignoreParentGroups);
}

GroupState GroupStateOf(const GameObject* go) {
    GroupState s;
    for (const Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
        const GameObject* o = t->gameObject();
        bool stop = false;
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            s.alpha *= g->alpha();
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Tested after the inner loop, so every enabled group on this object still counts: two
        // alphas of 0.5 give 0.25 even if the first ignores its parents.
        if (stop) break;
        const Canvas* c = o->GetComponent<Canvas>();
        if (c && c->isRootCanvas()) break;
    }
    return s;
}

}  // namespace eng
