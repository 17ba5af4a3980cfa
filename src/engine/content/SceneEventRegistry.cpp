/*
 * Keeps two tables of named operations, one for components and one for game objects, and runs an
 * entry on a target by name. Registration reduces each operation to a pair of type-erased
 * functions, one that recognises a component and one that calls it. Invoke splits the name, asks
 * the object table first, then walks the target's components, and checks the argument's type just
 * before the call.
 */
#include "engine/content/SceneEventRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <vector>

#include "engine/core/GameObject.h"

namespace eng {

namespace {

// typeName and name together are the key, which Add keeps unique. The matcher made by Match is a
// dynamic_cast, so an entry also accepts components derived from its type.
struct Entry {
    std::string typeName;
    std::string name;
    SceneEventArgumentType argument;
    SceneEventRegistry::Matcher match;
    SceneEventRegistry::Invoker invoke;
};

struct ObjectEntry {
    std::string name;
    SceneEventArgumentType argument;
    SceneEventRegistry::ObjectInvoker invoke;
};

// A function-local static is built on first use, so operations can be registered from other files'
// static initialisers.
std::vector<Entry>& Entries() {
    static std::vector<Entry> e;
    return e;
}

std::vector<ObjectEntry>& ObjectEntries() {
    static std::vector<ObjectEntry> e;
    return e;
}

// A call may leave the argument out when the operation takes none; a value operation
// needs its own type, or an int where a float is expected (JSON writes 2 for 2.0).
bool Fits(SceneEventArgumentType expected, SceneEventArgumentType given, std::string& why) {
    // An operation registered with None accepts whatever the call gives. The reverse does not
    // hold: an int operation refuses a call without an argument.
    if (expected == SceneEventArgumentType::None || expected == given) return true;
    if (expected == SceneEventArgumentType::Float && given == SceneEventArgumentType::Int) return true;
    why = "argument type mismatch: the operation takes " +
          SceneEventArgumentTypeNames()[static_cast<size_t>(expected)] + ", the call gives " +
          SceneEventArgumentTypeNames()[static_cast<size_t>(given)];
    return false;
}

void Split(const std::string& operation, std::string& qualifier, std::string& name) {
    // The last dot separates the parts: "Door.Open" gives "Door" and "Open", while "SetActive"
    // gives an empty qualifier, which callers read as any type.
    const size_t dot = operation.rfind('.');
    if (dot == std::string::npos) {
        qualifier.clear();
        name = operation;
    } else {
        qualifier = operation.substr(0, dot);
        name = operation.substr(dot + 1);
    }
}

}  // namespace

void SceneEventRegistry::Add(const std::string& typeName, const std::string& name, SceneEventArgumentType argument,
                             Matcher match, Invoker fn) {
    for (auto& e : Entries())
        if (e.typeName == typeName && e.name == name) {
            // Replacing in place keeps the entry's position, which decides between two entries
            // that match the same component.
            e = Entry{typeName, name, argument, std::move(match), std::move(fn)};
            return;
        }
    Entries().push_back(Entry{typeName, name, argument, std::move(match), std::move(fn)});
}

void SceneEventRegistry::RegisterObjectOperation(const std::string& name, SceneEventArgumentType argument,
                                                 ObjectInvoker fn) {
    for (auto& e : ObjectEntries())
        if (e.name == name) {
            e = ObjectEntry{name, argument, std::move(fn)};
            return;
        }
    ObjectEntries().push_back(ObjectEntry{name, argument, std::move(fn)});
}

void SceneEventRegistry::RegisterObjectOperations() {
    RegisterObjectOperation("SetActive", SceneEventArgumentType::Bool,
                            [](GameObject* go, const SceneEventArgument& a) { go->SetActive(a.boolValue); });
    RegisterObjectOperation("Destroy", SceneEventArgumentType::None,
                            [](GameObject* go, const SceneEventArgument&) { Destroy(go); });
}

// "eng::Door" becomes "Door", so registered classes need distinct names even across namespaces.
// The demangled buffer comes from malloc and must be freed here; if demangling fails, the raw name
// is used.
std::string SceneEventRegistry::Unqualified(const char* mangled) {
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : mangled;
    std::free(d);
    if (const size_t colon = out.rfind("::"); colon != std::string::npos) out = out.substr(colon + 2);
    return out;
}

bool SceneEventRegistry::Invoke(GameObject* target, const std::string& operation, const SceneEventArgument& argument,
                                std::string& why) {
    std::string qualifier, name;
    Split(operation, qualifier, name);
    if (!target) {
        why = "it has no target object";
        return false;
    }
    // An explicit "GameObject." never reaches the components; a bare name falls through to them
    // when no object operation has it.
    if (qualifier.empty() || qualifier == "GameObject") {
        for (const auto& e : ObjectEntries())
            if (e.name == name) {
                // A wrong argument type ends the search, so a component operation of the same name
                // is not tried instead.
                if (!Fits(e.argument, argument.type, why)) return false;
                e.invoke(target, argument);
                return true;
            }
        if (!qualifier.empty()) {
            why = "unknown operation \"" + operation + "\"";
            return false;
        }
    }
    // These pointers lead into the table and hold only while it does not change; the loop below
    // returns straight after the invocation and does not use them again.
    std::vector<const Entry*> candidates;
    for (const auto& e : Entries())
        if (e.name == name && (qualifier.empty() || e.typeName == qualifier)) candidates.push_back(&e);
    if (candidates.empty()) {
        why = "unknown operation \"" + operation + "\"";
        return false;
    }
    // Components are the outer loop, so component order beats registration order: with a Sign
    // before a Door, both having "Open", a bare "Open" runs on the Sign only.
    for (const auto& c : target->components()) {
        if (c->IsDestroyScheduled()) continue;
        for (const Entry* e : candidates)
            if (e->match(c.get())) {
                if (!Fits(e->argument, argument.type, why)) return false;
                e->invoke(c.get(), argument);
                return true;
            }
    }
    why = "the object has no component with operation \"" + operation + "\"";
    return false;
}

// Follows the same name rules as Invoke but looks at no target, so a known operation can still
// fail on an object without the component.
bool SceneEventRegistry::IsKnown(const std::string& operation) {
    std::string qualifier, name;
    Split(operation, qualifier, name);
    if (qualifier.empty() || qualifier == "GameObject")
        for (const auto& e : ObjectEntries())
            if (e.name == name) return true;
    for (const auto& e : Entries())
        if (e.name == name && (qualifier.empty() || e.typeName == qualifier)) return true;
    return false;
}

// Also drops SetActive and Destroy, so RegisterObjectOperations must run again before those can be
// called.
void SceneEventRegistry::Clear() {
    Entries().clear();
    ObjectEntries().clear();
}

}  // namespace eng
