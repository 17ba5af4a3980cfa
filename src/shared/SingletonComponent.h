// SingletonComponent<T>: base of scene components of which one instance exists at a time.
//
//     class RenderTextureCache : public SingletonComponent<RenderTextureCache> { ... };
//     RenderTextureCache::Instance()->Get(512, 512);
//
// Instance() finds an active T in the loaded scenes or creates an object named after T
// and adds one; it never fails. A second T that wakes while one exists destroys its whole
// object, silently. Derived kinds that override Awake or OnDestroy call the base first.
// The class-wide state (instance, instanceDestroyed, instanceExisting) is the session's:
// it lives in the game context (GameContext.h), so a new context starts from none.
#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "shared/GameContext.h"

namespace scr {

// Type name for the object that Instance() creates, without namespaces.
std::string ShortTypeName(const char* mangled);

// The class-wide state of one kind, kept in the session's context.
template <class T>
struct SingletonState {
    eng::Ref<T> instance;
    bool instanceDestroyed = false;
    bool instanceExisting = false;
};

template <class T>
class SingletonComponent : public eng::Component {
public:
    bool dontDestroyOnLoad = true;

    static T* Instance() {
        auto& s = GameContext::Active().Get<SingletonState<T>>();
        if (!s.instance) {
            T* found = eng::FindObjectOfType<T>();
            if (!found) {
                auto* go = eng::GameObject::Create(ShortTypeName(typeid(T).name()));
                found = go->AddComponent<T>();
            }
            s.instance = found;
            if (found->dontDestroyOnLoad) eng::DontDestroyOnLoad(found->gameObject());
        }
        return s.instance.get();
    }
    static bool IsInstanceDestroyed() { return State() && State()->instanceDestroyed; }
    static bool IsInstanceExisting() { return State() && State()->instanceExisting; }

    void Awake() override {
        GameContext& ctx = GameContext::Of(*this);
        auto& s = ctx.Get<SingletonState<T>>();
        if (!s.instance) {
            s.instance = static_cast<T*>(this);
            s.instanceDestroyed = false;
            s.instanceExisting = true;
            if (dontDestroyOnLoad) eng::DontDestroyOnLoad(gameObject());
        } else if (s.instance.get() != this) {
            eng::Destroy(gameObject());
        }
    }

    // Only the instance itself marks the class destroyed: a duplicate that removes itself
    // must not make the live instance look gone (its users would stop handing things back).
    void OnDestroy() override {
        SingletonState<T>* s = State();
        if (!s || (s->instance && s->instance.get() != this)) return;
        s->instanceDestroyed = true;
        s->instanceExisting = false;
    }

    void Reflect(eng::FieldVisitor& f) override { f.Field("dontDestroyOnLoad", dontDestroyOnLoad); }

private:
    // Null while no context is up or the kind never woke in it.
    static SingletonState<T>* State() {
        GameContext* ctx = GameContext::TryActive();
        return ctx ? ctx->Find<SingletonState<T>>() : nullptr;
    }
};

}  // namespace scr
