// Small checked JSON accessors shared by the skeleton and skin loaders of this folder.
// Each throws JsonReader::Error with a readable location ("bones[2].x: expected a number");
// the loaders catch it at their top and turn it into one log line naming the file, so no
// exception leaves this folder.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/math/Types.h"

namespace eng::json_reader {

using Json = nlohmann::json;

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Fail(const std::string& where, const std::string& what) {
    throw Error(where.empty() ? what : where + ": " + what);
}

// The loaders' one error line: handed to the caller when it asked for it, else logged.
inline void Report(std::string* err, const std::string& message) {
    if (err)
        *err = message;
    else
        Log::Error(message);
}

inline std::string Sub(const std::string& where, const std::string& key) {
    return where.empty() ? key : where + "." + key;
}
inline std::string Sub(const std::string& where, size_t index) { return where + "[" + std::to_string(index) + "]"; }

inline const Json& Object(const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "expected an object");
    return j;
}
inline const Json& Array(const Json& j, const std::string& where) {
    if (!j.is_array()) Fail(where, "expected an array");
    return j;
}
inline float Number(const Json& j, const std::string& where) {
    if (!j.is_number()) Fail(where, "expected a number");
    return j.get<float>();
}
inline std::string String(const Json& j, const std::string& where) {
    if (!j.is_string()) Fail(where, "expected a string");
    return j.get<std::string>();
}

// Optional members: absent keeps `fallback`, present with the wrong type fails.
inline float NumberOr(const Json& obj, const char* key, float fallback, const std::string& where) {
    auto it = obj.find(key);
    return it == obj.end() ? fallback : Number(*it, Sub(where, key));
}
inline bool BoolOr(const Json& obj, const char* key, bool fallback, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_boolean()) Fail(Sub(where, key), "expected true or false");
    return it->get<bool>();
}
inline std::string StringOr(const Json& obj, const char* key, const std::string& fallback, const std::string& where) {
    auto it = obj.find(key);
    return it == obj.end() ? fallback : String(*it, Sub(where, key));
}
inline const Json& Required(const Json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(where, std::string("missing \"") + key + "\"");
    return *it;
}

// [x, y] or [r, g, b, a] arrays of numbers.
inline Vec2 Pair(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 2) Fail(where, "expected [x, y]");
    return {Number(j[0], Sub(where, 0)), Number(j[1], Sub(where, 1))};
}
inline Rgba Color(const Json& j, const std::string& where) {
    if (!j.is_array() || (j.size() != 4 && j.size() != 3)) Fail(where, "expected [r, g, b, a]");
    Rgba c(1);
    for (size_t i = 0; i < j.size(); ++i) c[static_cast<int>(i)] = Number(j[i], Sub(where, i));
    return c;
}

}  // namespace eng::json_reader
