/*
 * Maps type names to factories in one process-wide table that is created on first use. Register
 * fills it, and Create looks a name up and returns what its factory makes.
 */
#include "engine/content/ComponentRegistry.h"

#include <map>

namespace eng {
namespace {
std::map<std::string, ComponentRegistry::Factory>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory> f;
    return f;
}
}  // namespace

void ComponentRegistry::Register(const std::string& typeName, Factory factory) {
    Factories()[typeName] = std::move(factory);
}

bool ComponentRegistry::IsRegistered(const std::string& typeName) { return Factories().count(typeName) != 0; }

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
    auto it = Factories().find(typeName);
    // A name registered with an empty std::function also gives null, since calling it would throw.
    if (it == Factories().end() || !it->second) return nullptr;
    return it->second();
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    // The map is ordered, so names come out sorted.
    for (const auto& [name, f] : Factories()) out.push_back(name);
    return out;
}

void ComponentRegistry::Unregister(const std::string& typeName) { Factories().erase(typeName); }

}  // namespace eng
