// ComponentRegistry: component type names used in templates → factories.
//
// Every component a template may name is registered once at start-up, usually by a
// module-wide function that the app calls (static registration objects would be dropped
// by the linker from static libraries, so registration is explicit):
//     eng::ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
// Field values are then read through the component's Reflect (engine/core/Fields.h).
// Registering a name again replaces its factory.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    static void Register(const std::string& typeName, Factory factory);
    template <class T>
    static void Register(const std::string& typeName) {
        Register(typeName, [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
    }
    static bool IsRegistered(const std::string& typeName);
    // A fresh, unattached component; null for an unknown name.
    static std::unique_ptr<Component> Create(const std::string& typeName);
    static std::vector<std::string> Names();
    static void Unregister(const std::string& typeName);
};

}  // namespace eng
