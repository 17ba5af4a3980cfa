/*
 * Moves values from a parsed JSON tree into typed fields as a Reflect pass names them. A stack of
 * frames follows the nesting: Find looks a name up in the innermost frame, and the Begin and End
 * calls push and pop frames, each with the path used in error texts. The first failure is kept,
 * and from then on Find returns null, so the rest of the pass runs through without changing
 * anything. Object references are queued for the caller, while assets are loaded, read ahead or
 * deferred, depending on what the caller set up.
 */
#include "engine/content/JsonFieldReader.h"

#include <climits>
#include <cmath>

#include "engine/content/Assets.h"

namespace eng {

using nlohmann::json;

JsonFieldReader::JsonFieldReader(const json& object, std::set<std::string> skipKeys) : skip_(std::move(skipKeys)) {
    // Frames hold plain pointers into the caller's JSON, so that object must outlive the reader.
    // This bottom frame has an empty path and is never popped.
    stack_.push_back({&object, ""});
}

// Meaningful only while ok() holds: after a failure Find no longer records names, so keys that
// come later would be listed too.
std::vector<std::string> JsonFieldReader::UnusedKeys() const {
    std::vector<std::string> out;
    const json& top = *stack_.front().value;
    if (!top.is_object()) return out;
    for (auto it = top.begin(); it != top.end(); ++it)
        if (!used_.count(it.key()) && !skip_.count(it.key())) out.push_back(it.key());
    return out;
}

std::string JsonFieldReader::PathOf(const char* name) const {
    const std::string& base = stack_.back().path;
    if (!name || !*name) return base;
    return base.empty() ? std::string(name) : base + "." + name;
}

// Null means "leave the field alone", whether the key is absent, the frame is no object or an
// earlier field failed. An empty name yields the frame's own value, which is how an array element
// that is a bare number or string is read.
const json* JsonFieldReader::Find(const char* name) {
    if (!ok()) return nullptr;
    const json& cur = *stack_.back().value;
    if (!name || !*name) return &cur;
    if (!cur.is_object()) return nullptr;
    auto it = cur.find(name);
    if (it == cur.end()) return nullptr;
    // Only names in the top object are recorded; a nested "speed" must not hide an unused "speed"
    // at the top.
    if (stack_.size() == 1) used_.insert(name);
    return &*it;
}

void JsonFieldReader::Fail(const char* name, const std::string& why) {
    // The first error wins, since later ones may only follow from it.
    if (!ok()) return;
    errorField_ = PathOf(name);
    error_ = why;
}

void JsonFieldReader::Field(const char* name, bool& v) {
    const json* j = Find(name);
    if (!j) return;
    if (!j->is_boolean()) return Fail(name, "expected true or false, got " + DescribeJson(*j));
    v = j->get<bool>();
}

void JsonFieldReader::Field(const char* name, int& v) {
    const json* j = Find(name);
    if (!j) return;
    if (j->is_number_integer()) {
        // Unsigned values are compared as uint64_t, because a huge one read as int64_t could turn
        // negative and pass. 3000000000 is above 2147483647 and is refused.
        if (j->is_number_unsigned() ? j->get<uint64_t>() > uint64_t(INT_MAX)
                                    : (j->get<int64_t>() < INT_MIN || j->get<int64_t>() > INT_MAX))
            return Fail(name, "number out of range: " + DescribeJson(*j));
        v = static_cast<int>(j->get<int64_t>());
        return;
    }
    if (j->is_number_float()) {
        const double d = j->get<double>();
        // A float without a fraction counts as whole: 5.0 gives 5, while 5.5 falls through to the
        // error.
        if (std::floor(d) == d && d >= INT_MIN && d <= INT_MAX) {
            v = static_cast<int>(d);
            return;
        }
    }
    Fail(name, "expected a whole number, got " + DescribeJson(*j));
}

void JsonFieldReader::Field(const char* name, int64_t& v) {
    const json* j = Find(name);
    if (!j) return;
    // Must come before the integer branch: is_number_integer is also true for unsigned values, and
    // those above INT64_MAX would wrap there.
    if (j->is_number_unsigned() && j->get<uint64_t>() > uint64_t(INT64_MAX))
        return Fail(name, "number out of range: " + DescribeJson(*j));
    if (j->is_number_integer()) {
        v = j->get<int64_t>();
        return;
    }
    if (j->is_number_float()) {
        // 2^63 itself is out of range; every double below it converts exactly.
        const double d = j->get<double>();
        if (std::floor(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
            v = static_cast<int64_t>(d);
            return;
        }
    }
    Fail(name, "expected a whole number, got " + DescribeJson(*j));
}

void JsonFieldReader::Field(const char* name, float& v) {
    const json* j = Find(name);
    if (!j) return;
    if (!j->is_number()) return Fail(name, "expected a number, got " + DescribeJson(*j));
    v = j->get<float>();
}

void JsonFieldReader::Field(const char* name, std::string& v) {
    const json* j = Find(name);
    if (!j) return;
    if (!j->is_string()) return Fail(name, "expected a string, got " + DescribeJson(*j));
    v = j->get<std::string>();
}

// Fills out from an array of required to n numbers, or from an object whose keys are single
// letters of keys. Slots not named keep what the caller put there: with "xy" and {1, 2}, {"y": 5}
// gives {1, 5}. On false, out may be partly written, so callers pass a local copy and the field
// stays whole.
bool JsonFieldReader::ReadFloats(const json& j, float* out, int n, int required, const char* keys) {
    if (j.is_array()) {
        if (static_cast<int>(j.size()) < required || static_cast<int>(j.size()) > n) return false;
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return false;
            out[i] = j[i].get<float>();
        }
        return true;
    }
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const auto pos = std::string(keys, static_cast<size_t>(n)).find(it.key());
            // The length test matters because find also matches an empty key, or a longer run such
            // as "xy".
            if (it.key().size() != 1 || pos == std::string::npos || !it->is_number()) return false;
            out[pos] = it->get<float>();
        }
        return true;
    }
    return false;
}

void JsonFieldReader::Field(const char* name, Vec2& v) {
    const json* j = Find(name);
    if (!j) return;
    float f[2] = {v.x, v.y};
    if (!ReadFloats(*j, f, 2, 2, "xy")) return Fail(name, "expected [x, y], got " + DescribeJson(*j));
    v = Vec2(f[0], f[1]);
}

void JsonFieldReader::Field(const char* name, Vec3& v) {
    const json* j = Find(name);
    if (!j) return;
    float f[3] = {v.x, v.y, v.z};
    // Two numbers are enough: [4, 5] sets x and y and keeps the present z.
    if (!ReadFloats(*j, f, 3, 2, "xyz")) return Fail(name, "expected [x, y, z], got " + DescribeJson(*j));
    v = Vec3(f[0], f[1], f[2]);
}

void JsonFieldReader::Field(const char* name, Vec2i& v) {
    const json* j = Find(name);
    if (!j) return;
    float f[2] = {static_cast<float>(v.x), static_cast<float>(v.y)};
    if (!ReadFloats(*j, f, 2, 2, "xy") || std::floor(f[0]) != f[0] || std::floor(f[1]) != f[1])
        return Fail(name, "expected [x, y] of whole numbers, got " + DescribeJson(*j));
    v = Vec2i(static_cast<int>(f[0]), static_cast<int>(f[1]));
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Takes two hex digits per channel and writes out only on success. "#FF8000" gives 1, 128/255
// (about 0.502), 0, and alpha stays 1 because there is no fourth pair.
bool ParseHexColor(const std::string& s, Rgba& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float ch[4] = {0, 0, 0, 1};
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Rgba(ch[0], ch[1], ch[2], ch[3]);
    return true;
}
}  // namespace

void JsonFieldReader::Field(const char* name, Rgba& v) {
    const json* j = Find(name);
    if (!j) return;
    if (j->is_string()) {
        if (!ParseHexColor(j->get<std::string>(), v))
            Fail(name, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + DescribeJson(*j));
        return;
    }
    // [r, g, b] means opaque; the object form keeps the channels it does not name.
    float f[4] = {v.r, v.g, v.b, j->is_object() ? v.a : 1.0f};
    if (!ReadFloats(*j, f, 4, 3, "rgba")) return Fail(name, "expected a colour [r, g, b, a], got " + DescribeJson(*j));
    v = Rgba(f[0], f[1], f[2], f[3]);
}

// A string becomes its index in names: with {"Off", "On"}, "On" gives 1. Any other value goes
// through the int overload, under the same name.
void JsonFieldReader::EnumField(const char* name, int& v, const std::vector<std::string>& names) {
    const json* j = Find(name);
    if (!j) return;
    if (j->is_string()) {
        const auto s = j->get<std::string>();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == s) {
                v = static_cast<int>(i);
                return;
            }
        std::string list;
        for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
        return Fail(name, "unknown value " + DescribeJson(*j) + (list.empty() ? "" : " (one of: " + list + ")"));
    }
    Field(name, v);
}

void JsonFieldReader::RefField(const char* name, RefSlot slot) {
    const json* j = Find(name);
    if (!j) return;
    std::string path;
    if (j->is_null()) {
        slot.assign(nullptr);
        return;
    }
    if (j->is_string())
        path = j->get<std::string>();
    else if (j->is_object() && j->size() == 1 && j->contains("ref") && (*j)["ref"].is_string())
        path = (*j)["ref"].get<std::string>();
    else
        return Fail(name, "expected an object path \"Root/Child\", got " + DescribeJson(*j));
    // The full field path is stored now, because the frames it is built from will be gone when the
    // caller resolves the reference.
    refs_.push_back({path, PathOf(name), std::move(slot)});
}

void JsonFieldReader::AssetField(const char* name, AssetSlot slot) {
    const json* j = Find(name);
    if (!j) return;
    if (j->is_null()) {
        slot.assign(nullptr);
        return;
    }
    std::string path;
    if (j->is_string())
        path = j->get<std::string>();
    else if (j->is_object() && j->size() == 1 && j->contains("asset") && (*j)["asset"].is_string())
        path = (*j)["asset"].get<std::string>();
    else
        return Fail(name, "expected a content path, got " + DescribeJson(*j));
    // Deferring comes before reading ahead. An asset that is already live is set at once, with
    // nothing queued.
    if (defer_ && Assets::HasBackgroundLoader(slot.type)) {
        if (auto live = Assets::Cached(slot.type, path)) {
            slot.assign(std::move(live));
            return;
        }
        // A file that cannot be read ahead (missing, not a sprite) is loaded now, to fail now.
        if (auto held = Assets::LoadInBackground(slot.type, path, false)) {
            // Set only while nothing else has set the field meanwhile.
            auto assign = [assign = std::move(slot.assign), isSet = std::move(slot.isSet)](std::shared_ptr<void> a) {
                if (!isSet || !isSet()) assign(std::move(a));
            };
            // The slot's functions are moved out only in this branch, so when no read could be
            // started the slot is still intact for the code below.
            defer_->push_back({slot.type, path, std::move(held), std::move(assign)});
            return;
        }
    }
    if (keep_ && readAhead_ && Assets::HasBackgroundLoader(slot.type)) {
        // A null result is passed over without an error, and the field stays unset either way.
        if (auto held = Assets::LoadInBackground(slot.type, path)) keep_->push_back(std::move(held));
        return;
    }
    std::string why;
    auto asset = Assets::Load(slot.type, path, &why);
    // Passing why makes Load hand back the reason instead of logging it, so it ends up in this
    // reader's error with the field path.
    if (!asset) return Fail(name, "asset \"" + path + "\": " + why);
    if (keep_) keep_->push_back(asset);
    slot.assign(std::move(asset));
}

// A frame is pushed only when this returns true, so EndObject must be called only then; an extra
// call would pop the parent's frame. BeginArray follows the same rule and leaves count untouched
// on false.
bool JsonFieldReader::BeginObject(const char* name) {
    const json* j = Find(name);
    if (!j) return false;
    if (!j->is_object()) {
        Fail(name, "expected an object, got " + DescribeJson(*j));
        return false;
    }
    stack_.push_back({j, PathOf(name)});
    return true;
}

void JsonFieldReader::EndObject() {
    // Keeps the bottom frame, which Find and UnusedKeys rely on.
    if (stack_.size() > 1) stack_.pop_back();
}

bool JsonFieldReader::BeginArray(const char* name, size_t& count) {
    const json* j = Find(name);
    if (!j) return false;
    if (!j->is_array()) {
        Fail(name, "expected an array, got " + DescribeJson(*j));
        return false;
    }
    count = j->size();
    stack_.push_back({j, PathOf(name)});
    return true;
}

// Always pushes, so each call needs its EndElement. In "stages", index 1 gives the path
// "stages[1]", and a field "speed" below it reports as "stages[1].speed".
void JsonFieldReader::BeginElement(size_t index) {
    const json& arr = *stack_.back().value;
    const std::string path = stack_.back().path + "[" + std::to_string(index) + "]";
    // An index past the end uses the array itself, so the frame's pointer is never null.
    stack_.push_back({index < arr.size() ? &arr[index] : &arr, path});
}

void JsonFieldReader::EndElement() { EndObject(); }
void JsonFieldReader::EndArray() { EndObject(); }

}  // namespace eng
