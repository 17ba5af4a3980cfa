// SceneEvent: a list of calls bound in a scene or template, raised as a whole.
//
// Each call names a target object, an operation and a constant argument. Operations are
// looked up by name in SceneEventRegistry (SceneEventRegistry.h), so a template can wire
// one component's event to other objects' operations without code:
//     "OpenedEvent": [
//         {"target": "Room/Door", "operation": "Door.Open"},
//         {"target": "Room/Sign", "operation": "SetActive", "argumentType": "bool", "boolArgument": false}]
// "operation" is "Type.Name" or just "Name" (then the first component of the target, in
// component order, whose type has that operation; GameObject operations come first).
// "argumentType" is none, int, float, string or bool; the matching "<type>Argument"
// field holds the value (an int is accepted where a float is expected).
//
// A component holding an event lists it in Reflect as its array of calls:
//     f.Field("CompleteEvent", CompleteEvent.calls);
// Raise() runs every call in order; a call whose object no longer exists, whose
// operation is unknown or whose argument does not fit is skipped with one warning (the
// first time only, so a looping tween does not flood the log) and the others still run.
#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace eng {

enum class SceneEventArgumentType { None, Int, Float, String, Bool };
const std::vector<std::string>& SceneEventArgumentTypeNames();  // "none", "int", ...

struct SceneEventArgument {
    SceneEventArgumentType type = SceneEventArgumentType::None;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool boolValue = false;

    static SceneEventArgument Int(int v);
    static SceneEventArgument Float(float v);
    static SceneEventArgument String(std::string v);
    static SceneEventArgument Bool(bool v);
};

struct SceneEventCall {
    Ref<GameObject> target;
    std::string operation;
    SceneEventArgumentType argumentType = SceneEventArgumentType::None;
    int intArgument = 0;
    float floatArgument = 0;
    std::string stringArgument;
    bool boolArgument = false;

    SceneEventArgument Argument() const;
    void Reflect(FieldVisitor& f);

    bool warned = false;  // working state: this call has already logged why it was skipped
};

class SceneEvent {
public:
    std::vector<SceneEventCall> calls;

    bool empty() const { return calls.empty(); }
    // Binds a call from code, as a template would.
    void AddCall(GameObject* target, std::string operation, SceneEventArgument argument = {});
    void Raise();
};

}  // namespace eng
