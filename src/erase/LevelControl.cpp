/*
 * Switches a level to its won look and keeps no record of having done so: a second CallWin sets
 * the same flags again and repeats any error lines.
 */
#include "erase/LevelControl.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace scr {

void LevelControl::CallWin() {
    if (_anim) _anim->SetBool("isWin", true);
    if (_contentObj)
        _contentObj->SetActive(false);
    else
        eng::Log::Error("LevelControl on ", gameObject()->name(), ": _contentObj is not set");
    if (_winObj)
        _winObj->SetActive(true);
    else
        eng::Log::Error("LevelControl on ", gameObject()->name(), ": _winObj is not set");
    // Optional, so unlike the two objects above its absence logs nothing.
    if (_objectToDeactive) _objectToDeactive->SetActive(false);
}

void LevelControl::Reflect(eng::FieldVisitor& f) {
    f.Field("_contentObj", _contentObj);
    f.Field("_winObj", _winObj);
    f.Field("_objectToDeactive", _objectToDeactive);
    f.Field("_anim", _anim);
}

}  // namespace scr
