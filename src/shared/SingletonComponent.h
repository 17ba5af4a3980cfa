// SingletonComponent<T>: base of scene components of which one instance exists at a time.
//
//     class RenderTextureCache : public SingletonComponent<RenderTextureCache> { ... };
//     RenderTextureCache::Instance()->Get(512, 512);
//
// Instance() finds an active T in the loaded scenes or creates an object named after T
// and adds one; it never fails. A second T that wakes while one exists destroys its whole
// object, silently. Derived kinds that override Awake or OnDestroy call the base first.
#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace scr {

// Type name for the object that Instance() creates, without namespaces.
std::string ShortTypeName(const char* mangled);

template <class T>
class SingletonComponent : public eng::Component {
public:
    bool dontDestroyOnLoad = true;

    static T* Instance() {
        if (!instance_) {
            T* found = eng::FindObjectOfType<T>();
            if (!found) {
                auto* go = eng::GameObject::Create(ShortTypeName(typeid(T).name()));
                found = go->AddComponent<T>();
            }
            instance_ = found;
            if (found->dontDestroyOnLoad) eng::DontDestroyOnLoad(found->gameObject());
        }
        return instance_.get();
    }
    static bool IsInstanceDestroyed() { return instanceDestroyed_; }
    static bool IsInstanceExisting() { return instanceExisting_; }

    void Awake() override {
        if (!instance_) {
            instance_ = static_cast<T*>(this);
            instanceDestroyed_ = false;
            instanceExisting_ = true;
            if (dontDestroyOnLoad) eng::DontDestroyOnLoad(gameObject());
        } else if (instance_.get() != this) {
            eng::Destroy(gameObject());
        }
    }

    // Only the instance itself marks the class destroyed: a duplicate that removes itself
    // must not make the live instance look gone (its users would stop handing things back).
    void OnDestroy() override {
        if (instance_ && instance_.get() != this) return;
        instanceDestroyed_ = true;
        instanceExisting_ = false;
    }

    void Reflect(eng::FieldVisitor& f) override { f.Field("dontDestroyOnLoad", dontDestroyOnLoad); }

    // Tests start from a clean slate.
    static void ResetClassState() {
        instance_.reset();
        instanceDestroyed_ = false;
        instanceExisting_ = false;
    }

private:
    static inline eng::Ref<T> instance_;
    static inline bool instanceDestroyed_ = false;
    static inline bool instanceExisting_ = false;
};

}  // namespace scr
