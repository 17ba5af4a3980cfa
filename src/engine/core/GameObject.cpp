/*
 * Builds game objects and keeps a scene's root list, the active state and the lifecycle calls in
 * step as objects are toggled, moved or destroyed. Creation, SetActive and reparenting all end in
 * UpdateActiveInHierarchy, which recomputes the state from the parent and, when it flips, runs the
 * component calls before descending to the children. Destroy marks a whole subtree at once but
 * queues just its top on the engine's pendingDestroy list; nothing is freed here.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/EngineImpl.h"

namespace eng {

GameObject::GameObject(std::string name, Scene* scene, bool staged)
    : name_(std::move(name)), scene_(scene), staged_(staged) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Scene* scene) {
    auto& im = Engine::Get().impl();
    if (!scene) scene = im.DefaultScene();
    auto* go = new GameObject(name, scene, false);
    im.objects.emplace_back(go);
    scene->roots_.push_back(go);
    // activeInHierarchy_ starts false, so this flips it to true; there are no components yet to
    // wake.
    go->UpdateActiveInHierarchy();
    return go;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    Engine::Get().impl().components.push_back(raw);
    if (!staged_ && activeInHierarchy_) {
        // Set before the call: if Awake switches the object off and on, ActivateComponents reaches
        // this component again and must not wake it twice. It may then have called OnEnable too,
        // hence the check of enableCalled_ below.
        raw->awoken_ = true;
        raw->Awake();
        if (raw->enabled_ && !raw->enableCalled_ && activeInHierarchy_ && !raw->IsDestroyScheduled()) {
            raw->enableCalled_ = true;
            raw->OnEnable();
        }
    }
    return raw;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
    const Transform* p = transform_.parent();
    const bool now = !staged_ && activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    // Children see their ancestors only through their parent's state, so when this node keeps its
    // value nothing below it can change either.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now) {
        ActivateComponents();
        // Walks a copy, since lifecycle calls may add or move children.
        for (Transform* c : std::vector<Transform*>(transform_.children())) c->gameObject()->UpdateActiveInHierarchy();
    } else {
        DeactivateComponents();
        for (Transform* c : std::vector<Transform*>(transform_.children())) c->gameObject()->UpdateActiveInHierarchy();
    }
}

void GameObject::ActivateComponents() {
    // Index loop: Awake may add components to this very object.
    for (size_t i = 0; i < components_.size(); ++i) {
        // The component itself stays put when Awake adds another and components_ reallocates.
        Component* c = components_[i].get();
        if (c->IsDestroyScheduled()) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (!activeInHierarchy_) return;  // Awake deactivated us
        if (c->enabled_ && !c->enableCalled_) {
            c->enableCalled_ = true;
            c->OnEnable();
        }
    }
}

void GameObject::DeactivateComponents() {
    auto& im = Engine::Get().impl();
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        im.StopRoutinesOf(c);
        if (c->enableCalled_) {
            // Pairs each OnDisable with an earlier OnEnable. awoken_ stays set, so the next
            // activation calls OnEnable without a second Awake.
            c->enableCalled_ = false;
            c->OnDisable();
        }
    }
}

void GameObject::OnParentChanged() {
    auto& im = Engine::Get().impl();
    Scene* s = scene_;
    if (s) {
        auto& roots = s->roots_;
        // Removing first prevents a duplicate entry; an object without a parent then goes last
        // among the roots.
        roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
        if (!transform_.parent()) roots.push_back(this);
    }
    if (Transform* p = transform_.parent()) {
        // Children always share their parent's scene.
        Scene* ps = p->gameObject()->scene_;
        if (ps != scene_) {
            std::vector<GameObject*> stack{this};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                g->scene_ = ps;
                for (Transform* c : g->transform_.children()) stack.push_back(c->gameObject());
            }
        }
    }
    (void)im;
    UpdateActiveInHierarchy();
}

int GameObject::RootIndex() const {
    if (!scene_) return 0;
    const auto& r = scene_->roots_;
    return static_cast<int>(std::find(r.begin(), r.end(), this) - r.begin());
}

void GameObject::SetRootIndex(int index) {
    if (!scene_) return;
    auto& r = scene_->roots_;
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    // Clamped after the removal, so the index counts the other roots. With A, B, C, moving A to 5
    // leaves B, C, clamps to 2 and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(r.size()));
    r.insert(r.begin() + index, this);
}

// Marks the subtree right away, so component lookups skip it while it still exists. The transform
// carries its own flag because it is not in components_.
void GameObject::MarkScheduled(Object* o) {
    o->destroyScheduled_ = true;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        go->transform_.destroyScheduled_ = true;
        for (const auto& c : go->components_) c->destroyScheduled_ = true;
        for (Transform* ch : go->transform_.children()) MarkScheduled(ch->gameObject());
    }
}

void Destroy(Object* obj) {
    // A child of an object already scheduled is marked too, so destroying it again adds nothing to
    // the queue.
    if (!obj || obj->IsDestroyScheduled()) return;
    if (!dynamic_cast<GameObject*>(obj) && !dynamic_cast<Component*>(obj)) return;
    GameObject::MarkScheduled(obj);
    Engine::Get().impl().pendingDestroy.push_back(obj);
}

void DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    auto& im = Engine::Get().impl();
    // Works on the top of the hierarchy: passing a child moves its whole tree, because children
    // share their parent's scene.
    Transform* root = go->transform().root();
    GameObject* rgo = root->gameObject();
    if (rgo->scene() == im.survivors || rgo->staged()) return;
    if (Scene* s = rgo->scene()) {
        auto& roots = s->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), rgo), roots.end());
    }
    std::vector<GameObject*> stack{rgo};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->scene_ = im.survivors;
        for (Transform* c : g->transform().children()) stack.push_back(c->gameObject());
    }
    im.survivors->roots_.push_back(rgo);
}

}  // namespace eng
