// Component: behaviour attached to a GameObject.
//
// Override the hooks you need; all are called by the engine on the main loop. Fields a
// designer sets are listed in Reflect (see Fields.h) so templates can fill them.
// Routines (Routine.h) and delayed calls belong to the component that starts them and
// end when its object is deactivated or destroyed.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {

class GameObject;
class Transform;
class FieldVisitor;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Designer fields (templates).
    virtual void Reflect(FieldVisitor&) {}
    // True for a component that only draws the assets its fields name (an image): built
    // switched off, it may get them once they have been read ahead, at the latest when it
    // first shows, instead of while its template is made.
    virtual bool AssetsOnlyDrawn() const { return false; }
    // Such a component is told how to get its pending assets at once (when it needs them
    // before they arrive); `settle` may be called once.
    virtual void AssetsDeferred(std::function<void()> /*settle*/) {}

    // Starts a routine now: it runs until its first wait before this call returns.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();
    // Calls fn after `seconds` of game time (0 = on the next routine pass).
    void Invoke(std::function<void()> fn, float seconds);
    void CancelInvoke();

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet matched it
};

}  // namespace eng
