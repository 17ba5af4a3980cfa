// ObjectPath: "Root/Child/Leaf" of an object, for log lines that must say where
// content went wrong.
#pragma once

#include <string>

#include "engine/core/GameObject.h"

namespace scr {

inline std::string ObjectPath(const eng::GameObject* go) {
    if (!go) return "?";
    std::string path = go->name();
    for (const eng::Transform* t = go->transform().parent(); t; t = t->parent())
        path = t->gameObject()->name() + "/" + path;
    return path;
}

}  // namespace scr
