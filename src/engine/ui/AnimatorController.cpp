/*
 * Turns a JSON document into a checked controller and samples its curves. LoadFile reads the text
 * and hands it to FromJson, which builds parameters, states, default state and transitions in that
 * order, because each later part is checked against the earlier ones. ReadClip fills one state's
 * curves and length. The first problem ends the work with a null result and a reason in err, so a
 * half-built controller is not handed out.
 */
#include "engine/ui/AnimatorController.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"

namespace eng {

// Times outside the keys hold the first or last value, and a track without keys gives 0. Needs the
// keys sorted by time, which ReadClip sees to.
float AnimationCurveTrack::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().first) return keys.front().second;
    if (t >= keys.back().first) return keys.back().second;
    // Finds the first key later than t. The returns above rule out both ends, so the key before it
    // exists too. When two keys share a time, the value jumps there: at exactly that time the
    // later-listed one is used.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const auto& k) { return v < k.first; });
    const auto& b = *it;
    const auto& a = *(it - 1);
    if (step || b.first <= a.first) return a.second;
    // With keys [0, 0] and [0.25, 1], t = 0.1 gives 0 + 1 * 0.1 / 0.25 = 0.4.
    return a.second + (b.second - a.second) * (t - a.first) / (b.first - a.first);
}

// The pointer leads into the states vector, so adding or removing states can invalidate it. Names
// are unique after FromJson, so the first match is the only one.
const AnimatorState* AnimatorController::FindState(const std::string& name) const {
    for (const AnimatorState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

namespace {

// Errors return through the comma operator: err is assigned first, then false is the result. A
// value of the wrong type, such as a string for "loop", throws instead and is caught in FromJson.
bool ReadClip(const nlohmann::json& js, AnimatorState& state, std::string& err) {
    state.clip.loop = js.value("loop", false);
    float last = 0;
    if (js.contains("curves")) {
        if (!js["curves"].is_array()) return err = "state \"" + state.name + "\": curves must be a list", false;
        for (const auto& cj : js["curves"]) {
            AnimationCurveTrack c;
            if (!cj.is_object() || !cj.contains("property") || !cj["property"].is_string())
                return err = "state \"" + state.name + "\": a curve needs a property", false;
            c.property = cj["property"].get<std::string>();
            c.path = cj.value("path", std::string());
            c.step = cj.value("step", false);
            if (!cj.contains("keys") || !cj["keys"].is_array() || cj["keys"].empty())
                return err = "state \"" + state.name + "\", " + c.property + ": keys must be a non-empty list", false;
            for (const auto& k : cj["keys"]) {
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
                    return err = "state \"" + state.name + "\", " + c.property + ": a key is [time, value]", false;
                c.keys.emplace_back(k[0].get<float>(), k[1].get<float>());
            }
            // Keys may be listed in any order. The sort is stable so that keys with equal times
            // keep their listed order, which decides the two sides of a jump.
            std::stable_sort(c.keys.begin(), c.keys.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            last = std::max(last, c.keys.back().first);
            state.clip.curves.push_back(std::move(c));
        }
    }
    // A "length" that is not a number is ignored. One shorter than the last key cuts the clip off
    // there; a longer one holds the last values until the end.
    state.clip.length = js.contains("length") && js["length"].is_number() ? js["length"].get<float>() : last;
    if (state.clip.length < 0) return err = "state \"" + state.name + "\": length must not be negative", false;
    return true;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& doc, std::string& err) {
    if (!doc.is_object()) return err = "an animator controller is a JSON object", nullptr;
    auto ctl = std::make_shared<AnimatorController>();
    try {
        if (doc.contains("parameters")) {
            if (!doc["parameters"].is_object()) return err = "parameters must be an object of bools", nullptr;
            for (const auto& [k, v] : doc["parameters"].items()) {
                if (!v.is_boolean()) return err = "parameter \"" + k + "\" must be a bool", nullptr;
                ctl->parameters[k] = v.get<bool>();
            }
        }
        if (!doc.contains("states") || !doc["states"].is_array() || doc["states"].empty())
            return err = "states must be a non-empty list", nullptr;
        for (const auto& sj : doc["states"]) {
            AnimatorState s;
            if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string())
                return err = "every state needs a name", nullptr;
            s.name = sj["name"].get<std::string>();
            // Runs before the state is added, so a match can only be an earlier state.
            if (ctl->FindState(s.name)) return err = "state \"" + s.name + "\" appears twice", nullptr;
            s.speed = sj.value("speed", 1.0f);
            if (!ReadClip(sj, s, err)) return nullptr;
            ctl->states.push_back(std::move(s));
        }
        // Without a "defaultState" the first listed state is used; the list is known to be
        // non-empty here.
        ctl->defaultState = doc.value("defaultState", ctl->states.front().name);
        if (!ctl->FindState(ctl->defaultState))
            return err = "defaultState \"" + ctl->defaultState + "\" is not a state", nullptr;
        if (doc.contains("transitions")) {
            for (const auto& tj : doc["transitions"]) {
                AnimatorTransition t;
                t.from = tj.value("from", std::string("Any"));
                t.to = tj.value("to", std::string());
                // A missing "to" arrives here as an empty name and has to pass the same lookup.
                if (!ctl->FindState(t.to)) return err = "transition to unknown state \"" + t.to + "\"", nullptr;
                if (t.from != "Any" && !ctl->FindState(t.from))
                    return err = "transition from unknown state \"" + t.from + "\"", nullptr;
                if (tj.contains("conditions")) {
                    for (const auto& [k, v] : tj["conditions"].items()) {
                        if (!v.is_boolean() || !ctl->parameters.count(k))
                            return err =
                                       "transition to \"" + t.to + "\": condition \"" + k + "\" needs a bool parameter",
                                   nullptr;
                        t.conditions[k] = v.get<bool>();
                    }
                }
                if (tj.contains("exitTime") && tj["exitTime"].is_number()) t.exitTime = tj["exitTime"].get<float>();
                if (t.conditions.empty() && !t.exitTime)
                    return err = "transition to \"" + t.to + "\" has neither conditions nor exitTime", nullptr;
                // Document order is kept, and it matters: the animator takes the first transition
                // that fits.
                ctl->transitions.push_back(std::move(t));
            }
        }
    } catch (const nlohmann::json::exception& e) {
        return err = std::string("malformed value: ") + e.what(), nullptr;
    }
    return ctl;
}

std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& file, std::string& err) {
    nlohmann::json doc;
    // The right side is built from the old err before the assignment, so the reader's reason stays
    // behind the prefix.
    if (!ReadJsonFile(file, doc, err)) return err = "not valid JSON: " + err, nullptr;
    return FromJson(doc, err);
}

}  // namespace eng
