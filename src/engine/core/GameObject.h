// GameObject: a named node of a scene with one Transform and any number of components.
//
//     auto* go = eng::GameObject::Create("Eraser");
//     auto* brush = go->AddComponent<EraseBrushController>();
//     go->SetActive(false);      // no frame calls while inactive
//     eng::Destroy(go);          // really destroyed at the end of the frame
//
// Lifecycle of a component: Awake when its object is first active in the hierarchy,
// OnEnable/OnDisable when it becomes (in)active and enabled, Start before its first
// Update, OnDestroy when it is really destroyed (only if it had woken).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace eng {

class Component;
class Scene;

class GameObject : public Object {
public:
    // A new object at the root of `scene` (the active scene when null), active.
    static GameObject* Create(const std::string& name = "GameObject", Scene* scene = nullptr);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> c);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Engine internals.
    void OnParentChanged();
    int RootIndex() const;
    void SetRootIndex(int index);
    bool staged() const { return staged_; }

private:
    friend class Engine;
    friend class Scene;
    friend void Destroy(Object* obj);
    friend void DontDestroyOnLoad(GameObject* go);
    static void MarkScheduled(Object* o);
    GameObject(std::string name, Scene* scene, bool staged);
    void UpdateActiveInHierarchy();
    void ActivateComponents();
    void DeactivateComponents();

    std::string name_;
    Transform transform_{this};
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    // Built but not yet live (a template being instantiated): no lifecycle calls.
    bool staged_ = false;
    std::vector<std::unique_ptr<Component>> components_;
};

// Schedules destruction at the end of the frame: a game object with its children and
// components, or a single component.
void Destroy(Object* obj);
// The object and its children move to the scene that survives scene changes.
void DontDestroyOnLoad(GameObject* go);

}  // namespace eng

#include "engine/core/Component.h"

namespace eng {

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (!c->IsDestroyScheduled())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->IsDestroyScheduled())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_.children())
        if (T* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* ch : transform_.children())
        for (T* t : ch->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace eng
