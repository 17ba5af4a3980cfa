// ParentAttaching: puts `child` under `parent`, keeping its world placement when
// keepWorldTransformation is set; every time the component is enabled when
// executeOnEnable is set, and whenever Execute() is called (a scene event may call it).
// An empty parent moves the child to the root. A parent inside the child's own subtree
// would make a loop: refused with a warning, the hierarchy stays as it was.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace scr {

class ParentAttaching : public eng::Component {
public:
    eng::Ref<eng::Transform> parent;
    eng::Ref<eng::Transform> child;
    bool keepWorldTransformation = true;
    bool executeOnEnable = true;

    void Execute();

    void OnEnable() override;
    void Reflect(eng::FieldVisitor& f) override;
};

}  // namespace scr
