/*
 * Stores the calls bound to an event and runs them in order when it is raised. A call keeps its
 * argument as flat fields so that Reflect can read them one by one; AddCall spreads an argument
 * over those fields and Argument gathers them again for SceneEventRegistry::Invoke. Raise turns
 * each refusal into a logged reason and goes on with the next call.
 */
#include "engine/content/SceneEvent.h"

#include "engine/content/SceneEventRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace eng {

// Indexed by the enum's value, so the order must match SceneEventArgumentType. Reflect and the
// registry's Fits both rely on it.
const std::vector<std::string>& SceneEventArgumentTypeNames() {
    static const std::vector<std::string> names = {"none", "int", "float", "string", "bool"};
    return names;
}

SceneEventArgument SceneEventArgument::Int(int v) {
    SceneEventArgument a;
    a.type = SceneEventArgumentType::Int;
    a.intValue = v;
    return a;
}

SceneEventArgument SceneEventArgument::Float(float v) {
    SceneEventArgument a;
    a.type = SceneEventArgumentType::Float;
    a.floatValue = v;
    return a;
}

SceneEventArgument SceneEventArgument::String(std::string v) {
    SceneEventArgument a;
    a.type = SceneEventArgumentType::String;
    a.stringValue = std::move(v);
    return a;
}

SceneEventArgument SceneEventArgument::Bool(bool v) {
    SceneEventArgument a;
    a.type = SceneEventArgumentType::Bool;
    a.boolValue = v;
    return a;
}

// Copies every value, not only the selected one; type tells the receiver which one counts.
SceneEventArgument SceneEventCall::Argument() const {
    SceneEventArgument a;
    a.type = argumentType;
    a.intValue = intArgument;
    a.floatValue = floatArgument;
    a.stringValue = stringArgument;
    a.boolValue = boolArgument;
    return a;
}

void SceneEventCall::Reflect(FieldVisitor& f) {
    f.Field("target", target);
    f.Field("operation", operation);
    f.Field("argumentType", argumentType, SceneEventArgumentTypeNames());
    const int t = static_cast<int>(argumentType);
    // Falling back to None keeps the enum a valid index into the name list, which the mismatch
    // message in Fits uses without a check.
    if (t < 0 || t >= static_cast<int>(SceneEventArgumentTypeNames().size())) {
        argumentType = SceneEventArgumentType::None;
        f.Reject("argumentType", "expected none, int, float, string or bool");
    }
    f.Field("intArgument", intArgument);
    f.Field("floatArgument", floatArgument);
    f.Field("stringArgument", stringArgument);
    f.Field("boolArgument", boolArgument);
    if (operation.empty()) f.Reject("operation", "a call needs an operation");
}

void SceneEvent::AddCall(GameObject* target, std::string operation, SceneEventArgument argument) {
    SceneEventCall c;
    c.target = target;
    c.operation = std::move(operation);
    c.argumentType = argument.type;
    c.intArgument = argument.intValue;
    c.floatArgument = argument.floatValue;
    c.stringArgument = std::move(argument.stringValue);
    c.boolArgument = argument.boolValue;
    calls.push_back(std::move(c));
}

void SceneEvent::Raise() {
    // By index and by copy: an operation may bind further calls or raise this event again.
    for (size_t i = 0; i < calls.size(); ++i) {
        const Ref<GameObject> target = calls[i].target;
        const std::string operation = calls[i].operation;
        std::string why;
        // A dead reference is tested before an empty one so that the log can tell a destroyed
        // target from one that was never set.
        if (target.IsDead())
            why = "its object no longer exists";
        else if (!target)
            why = "it has no target object";
        else if (SceneEventRegistry::Invoke(target.get(), operation, calls[i].Argument(), why))
            continue;
        // The operation may have shrunk the list, so the index is checked again before the call is
        // marked as warned.
        if (i < calls.size() && !calls[i].warned) {
            calls[i].warned = true;
            Log::Warning("scene event call \"", operation, "\"",
                         target ? " on \"" + target->name() + "\"" : std::string(), " skipped: ", why);
        }
    }
}

}  // namespace eng
