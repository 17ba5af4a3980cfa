/*
 * Moves one transform under another, on enable or on call, once a child is known to be set and the
 * move would not close a loop. Either refusal logs the object's path and returns before the
 * hierarchy is touched.
 */
#include "screens/ParentAttaching.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "screens/ObjectPath.h"

namespace scr {

void ParentAttaching::Execute() {
    eng::Transform* c = child.get();
    if (!c) {
        eng::Log::Warning("ParentAttaching on \"", ObjectPath(gameObject()), "\" has no child to attach");
        return;
    }
    eng::Transform* p = parent.get();
    // The equality test catches a child given as its own parent; IsChildOf catches deeper cases,
    // such as moving A under A/B.
    if (p && (p == c || p->IsChildOf(c))) {
        eng::Log::Warning("ParentAttaching on \"", ObjectPath(gameObject()), "\": \"", ObjectPath(p->gameObject()),
                          "\" lies inside \"", ObjectPath(c->gameObject()), "\"; not attached");
        return;
    }
    c->SetParent(p, keepWorldTransformation);
}

void ParentAttaching::OnEnable() {
    if (executeOnEnable) Execute();
}

void ParentAttaching::Reflect(eng::FieldVisitor& f) {
    f.Field("parent", parent);
    f.Field("child", child);
    f.Field("keepWorldTransformation", keepWorldTransformation);
    f.Field("executeOnEnable", executeOnEnable);
}

}  // namespace scr
