// AnimatorController: named states that play property clips, bool parameters, and the
// transitions between states. Shared by every Animator that uses it (an asset).
//
// Content: "anim/panel.controller.json"
//     {"parameters": {"isWin": false},
//      "defaultState": "Idle",
//      "states": [{"name": "Show", "loop": false, "speed": 1,
//                  "curves": [{"path": "Panel", "property": "CanvasGroup.alpha",
//                              "keys": [[0, 0], [0.25, 1]]}]}],
//      "transitions": [{"from": "Any", "to": "Win", "conditions": {"isWin": true}},
//                      {"from": "Show", "to": "Idle", "exitTime": 1}]}
// A curve animates one float property of the object at `path` (relative to the animator's
// object; "" is the object itself), linearly between keys ([time s, value]); "step": true
// holds each key's value until the next. A clip lasts until its last key unless "length"
// says otherwise. A transition fires when all its bool conditions hold and, when it has an
// exitTime, the state's normalised time has reached it; "Any" leaves from every state but
// the target. A transition with neither would fire at once and is refused.
// Properties are named Type.field[.axis]: see AnimatedProperties.h for the list.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

struct AnimationCurveTrack {
    std::string path;
    std::string property;
    std::vector<std::pair<float, float>> keys;  // sorted by time
    bool step = false;
    float Evaluate(float t) const;
};

struct AnimationClip {
    float length = 0;
    bool loop = false;
    std::vector<AnimationCurveTrack> curves;
};

struct AnimatorState {
    std::string name;
    float speed = 1;
    AnimationClip clip;
};

struct AnimatorTransition {
    std::string from;  // "Any" for every state
    std::string to;
    std::map<std::string, bool> conditions;
    std::optional<float> exitTime;  // normalised
};

class AnimatorController {
public:
    std::map<std::string, bool> parameters;  // defaults
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    const AnimatorState* FindState(const std::string& name) const;

    // Null with a reason in err when the document is malformed.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& doc, std::string& err);
    static std::shared_ptr<AnimatorController> LoadFile(const std::string& file, std::string& err);
};

}  // namespace eng
