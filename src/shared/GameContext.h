// GameContext: everything the game keeps for one session, owned by one object.
//
// The app makes it before the first scene and ends it after the last frame, the engine's
// objects gone first:
//     scr::GameContext::Init();   ...run...   eng::Engine::Get().Reset();  scr::GameContext::Shutdown();
// Every scene answers it (eng::Scene::context()), so a component reaches it through its
// scene, and code with no component through the active one:
//     GameContext::Of(*this).Get<AppTempData>().level_event_summer = true;
//     GameContext::Active().Get<RemoteValues>().forceAds_LevelStart
// It holds, by type, the session's values (the player record, the temporary flags, the
// remote values, the handlers the screens install) and the slots of the components of
// which one lives at a time; a value is made on first use and all of them go at Shutdown,
// newest first. The class-wide names the game uses for those components
// (GameController::Current(), UserData::current(), AudioManager::Instance(), ...) are
// thin accessors over it. Modules that install something for the session say how to take
// it back with OnShutdown; those steps run at Shutdown before the values go, newest first.
//
// Tests: GameContext::Reset() in SetUp (after eng::Engine::Get().Reset()) gives a fresh
// context, nothing of the last test left; Shutdown in TearDown.
// Traps:
// - Of() and Active() need a context up (asserted). The documented accessors and
//   IsUp()/TryActive() answer null / false instead, for code that runs as things go away.
// - A value type T must be default-constructible; Get<T>() of two unrelated places with
//   the same T is the same value (give each its own type).
// - Main loop only: nothing here is locked.
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace scr {

class GameContext : public eng::SceneContext {
public:
    // Makes the session's context and hands it to the scenes; one at a time (asserted).
    static void Init();
    // Runs the shutdown steps, destroys every value (newest first) and takes the context
    // back from the scenes. Nothing when none is up.
    static void Shutdown();
    // Shutdown (when one is up), then Init: the one reset of every game test.
    static void Reset();
    static bool IsUp();

    // The context of the component's scene.
    static GameContext& Of(const eng::Component& component);
    // The context of the active session, for code that has no component.
    static GameContext& Active();
    // The same, or null while none is up.
    static GameContext* TryActive();

    // The session's value of type T, made on first use.
    template <class T>
    T& Get() {
        if (T* v = Find<T>()) return *v;
        auto made = std::make_shared<T>();
        T* raw = made.get();
        values_.push_back({std::type_index(typeid(T)), std::move(made)});
        return *raw;
    }
    // The value of type T when it was made, else null.
    template <class T>
    T* Find() const {
        for (const Value& v : values_)
            if (v.type == std::type_index(typeid(T))) return static_cast<T*>(v.value.get());
        return nullptr;
    }

    // A step that takes back what a module installed for the session.
    void OnShutdown(std::function<void()> step);

    ~GameContext() override;

private:
    struct Value {
        std::type_index type;
        std::shared_ptr<void> value;
    };
    GameContext() = default;
    static GameContext& Rescue();
    std::vector<Value> values_;
    std::vector<std::function<void()>> shutdownSteps_;
};

// The slot of a component kind of which one lives at a time: what its class-wide
// `instance` / `current` names.
template <class T>
struct InstanceSlot {
    eng::Ref<T> instance;
};

// The live T of the active session's slot, or null (no context, or none set).
template <class T>
T* SlotInstance() {
    GameContext* ctx = GameContext::TryActive();
    if (!ctx) return nullptr;
    InstanceSlot<T>* slot = ctx->Find<InstanceSlot<T>>();
    return slot ? slot->instance.get() : nullptr;
}

// Sets the active session's slot of T (a context must be up).
template <class T>
void SetSlotInstance(T* instance) {
    GameContext::Active().Get<InstanceSlot<T>>().instance = instance;
}

// Clears the slot when it still holds `instance` (a component going away); nothing when
// the context has gone already.
template <class T>
void ClearSlotInstance(const T* instance) {
    GameContext* ctx = GameContext::TryActive();
    if (!ctx) return;
    InstanceSlot<T>* slot = ctx->Find<InstanceSlot<T>>();
    if (slot && (!instance || slot->instance.get() == instance)) slot->instance.reset();
}

}  // namespace scr
