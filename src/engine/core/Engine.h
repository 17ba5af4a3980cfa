// Engine: the world of objects and the main loop.
//
// Step(dt) runs one frame, dt being the real time it took, in seconds:
//   1. clocks advance (game time by dt * timeScale)
//   2. pending additive scene loads are built
//   3. Input hooks (event pump, pointer dispatch)
//   4. Start (first frame) and Update of every active, enabled component
//   5. routines and delayed calls
//   6. Tween hooks
//   7. LateUpdate, then LateFrame hooks
//   8. deferred destruction and scene unloads
//   9. Render hooks
// Modules that need a slot in the frame add a hook; tests call Step themselves.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace eng {

enum class FramePhase { Input, Tween, LateFrame, Render };

class Engine {
public:
    static Engine& Get();

    void Step(float dt);
    // Destroys every object and scene, clears routines, clocks and the registry's loaded
    // state (registered scenes stay). Reset hooks run so modules drop their own state.
    void Reset();

    // Frame hooks, run in order of addition. The id removes one.
    int AddHook(FramePhase phase, std::function<void()> fn);
    void RemoveHook(int id);
    // Called from Reset, before objects go; for module-wide state (tween lists, caches).
    void AddResetHook(std::function<void()> fn);

    // Pause and quit notifications reach every component of every active object.
    void NotifyPause(bool paused);
    void NotifyQuit();
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    bool paused() const { return paused_; }

    // All live objects of loaded scenes, in creation order (staged ones excluded).
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    GameObject* Find(const std::string& name) const;  // active objects only

    // Template instantiation: staged objects take no part in the frame until committed.
    GameObject* CreateStaged(const std::string& name);
    // Makes a staged tree live under `parent` (or at the root of `scene`).
    void CommitStaged(GameObject* root, Scene* scene, Transform* parent);
    // Deletes a staged tree without any lifecycle call.
    void DiscardStaged(GameObject* root);

    long frame() const;
    size_t objectCount() const;

    // Internals used by GameObject, Component and the routine awaitables.
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    Engine();
    std::unique_ptr<Impl> impl_;
    bool quitRequested_ = false;
    bool paused_ = false;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const;
    bool IsFindable(const GameObject* go, bool includeInactive) const;
};

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    for (const auto& go : Objects()) {
        if (!IsFindable(go.get(), includeInactive)) continue;
        for (const auto& c : go->components()) {
            if (c->IsDestroyScheduled()) continue;
            if (!includeInactive && !c->enabled()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& go : Objects()) {
        if (!IsFindable(go.get(), includeInactive)) continue;
        for (const auto& c : go->components()) {
            if (c->IsDestroyScheduled()) continue;
            if (!includeInactive && !c->enabled()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Get().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Get().FindObjectsOfType<T>(includeInactive);
}

}  // namespace eng
