// LevelControl: switches a picture level to its won look.
//
//     level->CallWin();   // Animator "isWin" = true, content hidden, won picture shown,
//                         // and the extra object (when set) hidden
// _contentObj and _winObj are needed; when one is missing the rest still happens and one
// error line names the object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Animator.h"

namespace scr {

class LevelControl : public eng::Component {
public:
    void CallWin();

    void Reflect(eng::FieldVisitor& f) override;

private:
    eng::Ref<eng::GameObject> _contentObj;
    eng::Ref<eng::GameObject> _winObj;
    eng::Ref<eng::GameObject> _objectToDeactive;
    eng::Ref<eng::Animator> _anim;
};

}  // namespace scr
