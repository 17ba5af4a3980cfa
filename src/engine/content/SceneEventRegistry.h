// SceneEventRegistry: the operations that scene events (SceneEvent.h) may call, by
// component type and name.
//
// Register each operation once at start-up, next to the component's template name:
//     SceneEventRegistry::Register<Door>("Open", &Door::Open);
//     SceneEventRegistry::Register<SlidingDoor>("Open", &Door::Open);   // a kind of Door
// The type's name in "Type.Name" is the class name without its namespace. Operations take
// nothing or one bool, int, float or string. GameObject operations (SetActive(bool),
// Destroy) are registered by RegisterObjectOperations(). A float operation receives an
// int argument as a float.
// Traps: an operation registered on a base class is found only under the names it was
// registered with, so register it once per concrete type a template may name. Registering
// the same type and name again replaces it.
#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/content/SceneEvent.h"
#include "engine/core/Component.h"

namespace eng {

class SceneEventRegistry {
public:
    using Matcher = std::function<bool(Component*)>;
    using Invoker = std::function<void(Component*, const SceneEventArgument&)>;
    using ObjectInvoker = std::function<void(GameObject*, const SceneEventArgument&)>;

    template <class T, class C>
    requires std::derived_from<T, C>
    static void Register(const std::string& name, void (C::*fn)()) {
        Add(TypeName<T>(), name, SceneEventArgumentType::None, Match<T>(),
            [fn](Component* c, const SceneEventArgument&) { (static_cast<T*>(c)->*fn)(); });
    }
    template <class T, class C, class A>
    requires std::derived_from<T, C>
    static void Register(const std::string& name, void (C::*fn)(A)) {
        using V = std::remove_cvref_t<A>;
        Add(TypeName<T>(), name, ArgumentTypeOf<V>(), Match<T>(),
            [fn](Component* c, const SceneEventArgument& a) { (static_cast<T*>(c)->*fn)(ValueOf<V>(a)); });
    }
    // An operation written as a function of the component and the call's argument.
    template <class T>
    static void RegisterFunction(const std::string& name, SceneEventArgumentType argument,
                                 std::function<void(T&, const SceneEventArgument&)> fn) {
        Add(TypeName<T>(), name, argument, Match<T>(),
            [fn = std::move(fn)](Component* c, const SceneEventArgument& a) { fn(*static_cast<T*>(c), a); });
    }
    static void RegisterObjectOperation(const std::string& name, SceneEventArgumentType argument, ObjectInvoker fn);
    static void RegisterObjectOperations();

    // Runs `operation` ("Type.Name" or "Name") on `target`. False with the reason in `why`
    // when nothing fits (unknown operation, no such component, wrong argument type).
    static bool Invoke(GameObject* target, const std::string& operation, const SceneEventArgument& argument,
                       std::string& why);
    static bool IsKnown(const std::string& operation);
    static void Clear();  // tests

private:
    static void Add(const std::string& typeName, const std::string& name, SceneEventArgumentType argument,
                    Matcher match, Invoker fn);
    static std::string Unqualified(const char* mangled);
    template <class T>
    static std::string TypeName() {
        return Unqualified(typeid(T).name());
    }
    template <class T>
    static Matcher Match() {
        return [](Component* c) { return dynamic_cast<T*>(c) != nullptr; };
    }
    template <class V>
    static constexpr SceneEventArgumentType ArgumentTypeOf() {
        if constexpr (std::is_same_v<V, bool>)
            return SceneEventArgumentType::Bool;
        else if constexpr (std::is_same_v<V, int>)
            return SceneEventArgumentType::Int;
        else if constexpr (std::is_same_v<V, float>)
            return SceneEventArgumentType::Float;
        else {
            static_assert(std::is_same_v<V, std::string>, "scene event operations take bool, int, float or string");
            return SceneEventArgumentType::String;
        }
    }
    template <class V>
    static V ValueOf(const SceneEventArgument& a) {
        if constexpr (std::is_same_v<V, bool>)
            return a.boolValue;
        else if constexpr (std::is_same_v<V, int>)
            return a.intValue;
        else if constexpr (std::is_same_v<V, float>)
            return a.type == SceneEventArgumentType::Int ? static_cast<float>(a.intValue) : a.floatValue;
        else
            return a.stringValue;
    }
};

}  // namespace eng
