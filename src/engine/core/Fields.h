// Designer-set fields of components, visited by name.
//
// A component lists its public fields once, in declaration order:
//     void Reflect(eng::FieldVisitor& f) override {
//         f.Field("width", width);
//         f.Field("camera", camera);        // Ref<Camera>: an object path in a template
//         f.Field("sprite", sprite);        // std::shared_ptr<Sprite>: an asset path
//         f.Field("stages", stages);        // std::vector<Stage> where Stage has Reflect
//     }
// The template reader walks it to set values from JSON; other visitors may write them.
// A visitor only touches fields it has a value for, so defaults stay where nothing is said.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Types.h"

namespace eng {

class GameObject;
class Component;

// Resolves a found object into a typed Ref; built by FieldVisitor::Field for Ref<T>.
struct RefSlot {
    // Returns false when the object at the path has no suitable target (wrong type).
    std::function<bool(GameObject*)> assign;
    const char* typeName = "";
};

// Receives a loaded asset for a std::shared_ptr<T> field.
struct AssetSlot {
    std::type_index type;
    std::function<void(std::shared_ptr<void>)> assign;
    std::function<bool()> isSet;  // whether the field holds an asset now
};

class FieldVisitor;

template <class T>
concept Reflectable = requires(T t, FieldVisitor& v) {
    t.Reflect(v);
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, int& v) = 0;
    // Times in seconds, sizes; few records have them, so a visitor may pass them by.
    virtual void Field(const char* /*name*/, int64_t& /*v*/) {}
    virtual void Field(const char* name, float& v) = 0;
    virtual void Field(const char* name, std::string& v) = 0;
    virtual void Field(const char* name, Vec2& v) = 0;
    virtual void Field(const char* name, Vec3& v) = 0;
    virtual void Field(const char* name, Rgba& v) = 0;
    virtual void Field(const char* name, Vec2i& v) = 0;
    // An enumeration read by its value (a number) or by one of its names.
    virtual void EnumField(const char* name, int& v, const std::vector<std::string>& names) = 0;
    virtual void RefField(const char* name, RefSlot slot) = 0;
    virtual void AssetField(const char* name, AssetSlot slot) = 0;

    // Nested records and arrays. BeginObject returns false when the visitor has nothing
    // for that field (then the record keeps its values). BeginArray gives the element
    // count the visitor will supply; the container is resized to it before elements.
    virtual bool BeginObject(const char* name) = 0;
    virtual void EndObject() = 0;
    virtual bool BeginArray(const char* name, size_t& count) = 0;
    virtual void BeginElement(size_t index) = 0;
    virtual void EndElement() = 0;
    virtual void EndArray() = 0;

    // A value that was read but makes no sense for the component (a size of 0, say).
    // Readers of content report it like a malformed value; other visitors ignore it.
    virtual void Reject(const char* /*name*/, const std::string& /*why*/) {}

    template <class E>
    requires std::is_enum_v<E>
    void Field(const char* name, E& e, const std::vector<std::string>& names = {}) {
        int v = static_cast<int>(e);
        EnumField(name, v, names);
        e = static_cast<E>(v);
    }

    template <class T>
    void Field(const char* name, Ref<T>& ref);

    template <class T>
    void Field(const char* name, std::shared_ptr<T>& asset) {
        AssetField(name, AssetSlot{std::type_index(typeid(T)),
                                   [&asset](std::shared_ptr<void> p) { asset = std::static_pointer_cast<T>(p); },
                                   [&asset] { return asset != nullptr; }});
    }

    template <Reflectable T>
    void Field(const char* name, T& record) {
        if (BeginObject(name)) {
            record.Reflect(*this);
            EndObject();
        }
    }

    template <class T>
    void Field(const char* name, std::vector<T>& list) {
        size_t n = list.size();
        if (!BeginArray(name, n)) return;
        list.resize(n);
        for (size_t i = 0; i < n; ++i) {
            BeginElement(i);
            ElementValue(list[i]);
            EndElement();
        }
        EndArray();
    }

private:
    // Array elements are visited as fields with an empty name.
    template <class T>
    void ElementValue(T& v) {
        if constexpr (Reflectable<T>) {
            if (BeginObject("")) {
                v.Reflect(*this);
                EndObject();
            }
        } else {
            Field("", v);
        }
    }
};

}  // namespace eng

#include "engine/core/GameObject.h"

namespace eng {

template <class T>
void FieldVisitor::Field(const char* name, Ref<T>& ref) {
    RefSlot slot;
    slot.assign = [&ref](GameObject* go) -> bool {
        if (!go) {
            ref.reset();
            return true;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            ref = go;
            return true;
        } else if constexpr (std::is_same_v<T, Transform>) {
            ref = &go->transform();
            return true;
        } else {
            T* c = go->GetComponent<T>();
            if (!c) return false;
            ref = c;
            return true;
        }
    };
    slot.typeName = typeid(T).name();
    RefField(name, std::move(slot));
}

}  // namespace eng
