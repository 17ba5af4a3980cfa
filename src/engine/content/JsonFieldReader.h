// JsonFieldReader: fills a component's (or record's) Reflect fields from a JSON object.
//
//     eng::JsonFieldReader r(json);   component->Reflect(r);
//     if (!r.ok()) Log::Error(r.errorField(), ": ", r.error());
// Value forms:
//     bool, int, int64_t, float,    JSON scalars (an integer must be a whole number in
//     string                        its type's range)
//     Vec2 / Vec2i / Vec3           [x, y] / [x, y] / [x, y, z], or {"x":..,"y":..,"z":..}
//     Rgba                          [r, g, b, a] in 0..1 (a optional) or "#RRGGBB" / "#RRGGBBAA"
//     enumerations                  their number, or one of their names as a string
//     records, arrays               JSON objects, JSON arrays
//     Ref<T>                        an object path, "Root/Child" or {"ref": "Root/Child"}; null clears
//     std::shared_ptr<Asset>        a content path, "art/cat.png" or {"asset": "art/cat.png"}
// Absent keys keep the field's value. The first wrong value stops the reader: ok() turns
// false and the error names the field path ("stages[1].speed"). Refs are not resolved
// here (the objects may not exist yet): they are collected in refs() for the caller.
// Assets are loaded at once through engine/content/Assets.h.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/JsonText.h"

namespace eng {

class JsonFieldReader : public FieldVisitor {
public:
    struct PendingRef {
        std::string path;   // object path inside the template
        std::string field;  // field path, for error lines
        RefSlot slot;
    };

    // `skipKeys` are keys of the top object that belong to the caller ("type", "enabled").
    explicit JsonFieldReader(const nlohmann::json& object, std::set<std::string> skipKeys = {});

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& errorField() const { return errorField_; }
    std::vector<PendingRef>& refs() { return refs_; }
    // Keys of the top object that no Reflect field asked for (likely typos).
    std::vector<std::string> UnusedKeys() const;
    // Every asset the reader loads is also added to `into` (null: not kept).
    void KeepAssets(std::vector<std::shared_ptr<void>>* into) { keep_ = into; }
    // With KeepAssets: assets that can be read on the worker thread are only asked for
    // (Assets::LoadInBackground) and their fields left unset.
    void ReadAhead(bool on) { readAhead_ = on; }
    // Assets that can be read on the worker thread are asked for and their fields set later,
    // by the caller (for objects that do not show yet).
    struct Deferred {
        std::type_index type;
        std::string path;
        std::shared_ptr<void> holder;
        std::function<void(std::shared_ptr<void>)> assign;
    };
    void DeferAssets(std::vector<Deferred>* into) { defer_ = into; }

    void Field(const char* name, bool& v) override;
    void Field(const char* name, int& v) override;
    void Field(const char* name, int64_t& v) override;
    void Field(const char* name, float& v) override;
    void Field(const char* name, std::string& v) override;
    void Field(const char* name, Vec2& v) override;
    void Field(const char* name, Vec3& v) override;
    void Field(const char* name, Rgba& v) override;
    void Field(const char* name, Vec2i& v) override;
    void EnumField(const char* name, int& v, const std::vector<std::string>& names) override;
    void RefField(const char* name, RefSlot slot) override;
    void AssetField(const char* name, AssetSlot slot) override;
    bool BeginObject(const char* name) override;
    void EndObject() override;
    bool BeginArray(const char* name, size_t& count) override;
    void BeginElement(size_t index) override;
    void EndElement() override;
    void EndArray() override;
    void Reject(const char* name, const std::string& why) override { Fail(name, why); }
    using FieldVisitor::Field;

private:
    struct Frame {
        const nlohmann::json* value;
        std::string path;
    };
    // The value for `name` in the current frame (the frame itself for ""), or null.
    const nlohmann::json* Find(const char* name);
    std::string PathOf(const char* name) const;
    void Fail(const char* name, const std::string& why);
    bool ReadFloats(const nlohmann::json& j, float* out, int n, int required, const char* keys);

    std::vector<Frame> stack_;
    std::set<std::string> skip_;
    std::set<std::string> used_;
    std::vector<PendingRef> refs_;
    std::vector<std::shared_ptr<void>>* keep_ = nullptr;
    bool readAhead_ = false;
    std::vector<Deferred>* defer_ = nullptr;
    std::string error_;
    std::string errorField_;
};

// Reads one record from a JSON object; "" when it read, else the field path and why,
// joined to `at` ("scheduled[2].title: expected a string, got 5"). The record may be half
// filled when it did not read.
template <class T>
std::string ReadRecord(const nlohmann::json& object, T& record, const std::string& at = "") {
    if (!object.is_object()) return (at.empty() ? "" : at + ": ") + "expected an object, got " + DescribeJson(object);
    JsonFieldReader r(object);
    record.Reflect(r);
    if (r.ok()) return {};
    const std::string field = at.empty() ? r.errorField() : r.errorField().empty() ? at : at + "." + r.errorField();
    return field + ": " + r.error();
}

// Reads every element of the array `object[key]` into a record of its own, for stored
// lists where one damaged entry must not cost the others: an element that does not read
// is left out and named in `problems` ("scheduled[2].title: expected a string, got 5").
// An absent key gives an empty list; a key that is not an array gives one problem.
template <class T>
std::vector<T> ReadRecords(const nlohmann::json& object, const char* key, std::vector<std::string>& problems) {
    std::vector<T> out;
    if (!object.is_object()) return out;
    const auto it = object.find(key);
    if (it == object.end()) return out;
    if (!it->is_array()) {
        problems.push_back(std::string(key) + ": expected an array, got " + DescribeJson(*it));
        return out;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        T record{};
        const std::string why = ReadRecord((*it)[i], record, std::string(key) + "[" + std::to_string(i) + "]");
        if (why.empty())
            out.push_back(std::move(record));
        else
            problems.push_back(why);
    }
    return out;
}

}  // namespace eng
