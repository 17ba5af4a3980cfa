/*
 * Runs the object world's frame loop and owns its objects, scenes, hooks and routine lists through
 * one shared Impl. Destruction has two stages: callbacks run and things are marked killed first,
 * then CompactDestroyed unlinks and frees them, so raw pointers held in the lists stay readable in
 * between. Loops that call user code therefore use indexes, copies or swapped-out lists, because
 * such code may change the very list being walked. Template trees enter through CreateStaged and
 * end in either CommitStaged or DiscardStaged.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/EngineImpl.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

Engine& Engine::Get() {
    static Engine engine;
    return engine;
}

// The survivors scene exists from construction on. Reset keeps it, and Step passes over it when it
// picks a replacement active scene.
Engine::Engine() : impl_(std::make_unique<Impl>()) { impl_->survivors = impl_->NewScene("DontDestroyOnLoad", -1); }

long Engine::frame() const { return Time::frameCount; }
size_t Engine::objectCount() const { return impl_->objects.size(); }
const std::vector<std::unique_ptr<GameObject>>& Engine::Objects() const { return impl_->objects; }

bool Engine::IsFindable(const GameObject* go, bool includeInactive) const {
    if (go->staged() || go->IsDestroyScheduled() || !go->scene() || !go->scene()->isLoaded()) return false;
    return includeInactive || go->activeInHierarchy();
}

GameObject* Engine::Find(const std::string& name) const {
    for (const auto& go : impl_->objects)
        if (IsFindable(go.get(), false) && go->name() == name) return go.get();
    return nullptr;
}

// Scenes are held by unique_ptr, so the returned pointer stays valid when the vector grows, until
// the scene itself is erased.
Scene* Engine::Impl::NewScene(const std::string& name, int buildIndex) {
    auto s = std::make_unique<Scene>();
    s->name_ = name;
    s->buildIndex_ = buildIndex;
    s->handle_ = nextSceneHandle++;
    scenes.push_back(std::move(s));
    return scenes.back().get();
}

Scene* Engine::Impl::DefaultScene() {
    if (!activeScene) activeScene = NewScene("Untitled", -1);
    return activeScene;
}

int Engine::AddHook(FramePhase phase, std::function<void()> fn) {
    const int id = impl_->nextHookId++;
    impl_->hooks.push_back({id, phase, std::move(fn)});
    return id;
}

// Only empties the callback. The entry is erased at the end of RunHooks, so a hook may remove
// itself or another during a pass without shifting the indexes in use.
void Engine::RemoveHook(int id) {
    auto& h = impl_->hooks;
    for (auto& hook : h)
        if (hook.id == id) hook.fn = nullptr;
}

void Engine::AddResetHook(std::function<void()> fn) { impl_->resetHooks.push_back(std::move(fn)); }

void Engine::Impl::RunHooks(FramePhase phase) {
    // The size is read again on each turn, so a hook added during the pass for this same phase
    // still runs in it.
    for (size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i].phase == phase && hooks[i].fn) {
            auto fn = hooks[i].fn;  // a hook may add hooks
            fn();
        }
    std::erase_if(hooks, [](const Hook& h) { return !h.fn; });
}

// Clears the owner instead of erasing, because the routine being stopped may be the one running
// now. RunRoutines or CompactDestroyed unlinks the entry later.
void Engine::Impl::StopRoutinesOf(const Component* c) {
    for (auto& e : routines)
        if (e.owner == c) e.owner = nullptr;
}

void Engine::Impl::RunRoutines() {
    // Routines started during this pass run on the next one (they already ran to a wait).
    // List iterators survive the resumes: entries are only unlinked here and between frames.
    const long lastId = nextRoutineId;
    for (auto it = routines.begin(); it != routines.end();) {
        // Relies on ids ascending along the list. If nextRoutineId was 7 on entry, entries up to 6
        // are handled and the first with 7 or more ends the walk.
        if (it->id >= lastId) break;
        bool drop = !it->owner || !it->ownerRef || it->owner->IsDestroyScheduled() ||
                    !it->owner->gameObject()->activeInHierarchy();
        // The routine may stop itself (owner cleared) while it runs.
        if (!drop) drop = ResumeChain(it->routine.handle()) || !it->owner;
        if (drop)
            it = routines.erase(it);
        else
            ++it;
    }
    // Also catches entries beyond the break above, such as a routine started in this pass whose
    // owner was cleared straight away.
    std::erase_if(routines, [](const RoutineEntry& e) { return !e.owner || !e.ownerRef; });

    for (auto it = invokes.begin(); it != invokes.end();) {
        if (it->id >= lastId) break;
        if (!it->fn || !it->owner || it->owner->IsDestroyScheduled()) {
            it = invokes.erase(it);
            continue;
        }
        if (Time::time >= it->due) {
            // The callback is moved out and its entry unlinked before the call, so the function
            // does not depend on the list entry while it runs.
            auto fn = std::move(it->fn);
            it = invokes.erase(it);
            fn();
        } else {
            ++it;
        }
    }
}

// OnDisable runs only to match an earlier OnEnable, and OnDestroy only if the component was
// awoken. The flag drops before the call so the pair cannot be closed twice. Memory stays until
// CompactDestroyed.
void Engine::Impl::DestroyComponentNow(Component* c) {
    // Its routines see the dead owner (ownerRef) and go in CompactDestroyed.
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    c->Kill();
    componentsHaveHoles = true;
}

void Engine::Impl::DestroyNow(GameObject* top) {
    // Children first, so a parent's OnDestroy still sees a consistent (empty) subtree.
    // An explicit stack: hierarchies built in code may be deeper than the thread's stack.
    struct Item {
        GameObject* go;
        std::vector<Transform*> kids;
        size_t next = 0;
    };
    // Returns a copy, since OnDestroy callbacks may change children_ while the walk is under way.
    auto liveKids = [](GameObject* go) {
        std::vector<Transform*> out;
        for (Transform* t : go->transform_.children_)
            if (!t->Killed()) out.push_back(t);
        return out;
    };
    std::vector<Item> stack;
    stack.push_back({top, liveKids(top)});
    while (!stack.empty()) {
        Item& item = stack.back();
        if (item.next < item.kids.size()) {
            GameObject* child = item.kids[item.next++]->gameObject();
            // The push may reallocate the stack and leave `item` dangling, so the loop restarts at
            // once. For A with children B and C, the objects are destroyed in the order B, C, A.
            stack.push_back({child, liveKids(child)});
            continue;
        }
        // A child's OnDestroy may have parented new objects here: they go too.
        if (auto more = liveKids(item.go); !more.empty()) {
            item.kids = std::move(more);
            item.next = 0;
            continue;
        }
        GameObject* go = item.go;
        stack.pop_back();
        for (Transform* t : go->transform_.children_) t->parent_ = nullptr;
        go->transform_.children_.clear();
        for (auto& c : go->components_)
            if (!c->Killed()) DestroyComponentNow(c.get());
        // The parent's or scene's list still holds this object here. Noting it as dirty lets
        // CompactDestroyed clean each list once, however many children it lost.
        if (Transform* p = go->transform_.parent_) {
            dirtyParents.push_back(p);
            go->transform_.parent_ = nullptr;
        } else if (Scene* s = go->scene_) {
            dirtyScenes.push_back(s);
        }
        go->transform_.Kill();
        go->Kill();
    }
}

// The order matters: the sweeps ask objects and components whether they are killed, so the lists
// of raw pointers are cleaned before the owning lists free the memory. Dirty entries may
// themselves be killed, but are still readable at this point.
void Engine::Impl::CompactDestroyed() {
    auto unique = [](auto& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    unique(dirtyParents);
    unique(dirtyScenes);
    unique(dirtyOwners);
    for (Transform* p : dirtyParents)
        if (!p->Killed()) std::erase_if(p->children_, [](Transform* t) { return t->Killed(); });
    for (Scene* s : dirtyScenes) std::erase_if(s->roots_, [](GameObject* g) { return g->Killed(); });
    if (componentsHaveHoles) {
        std::erase_if(components, [](Component* c) { return !c || c->Killed(); });
        componentsHaveHoles = false;
    }
    // Frames of routines whose owner went away are freed now, not on the next pass.
    routines.remove_if([](const RoutineEntry& e) { return !e.owner || !e.ownerRef; });
    for (GameObject* g : dirtyOwners)
        if (!g->Killed()) std::erase_if(g->components_, [](const auto& c) { return c->Killed(); });
    std::erase_if(objects, [](const auto& g) { return g->Killed(); });  // frees them
    dirtyParents.clear();
    dirtyScenes.clear();
    dirtyOwners.clear();
}

void Engine::Impl::ProcessDestroy() {
    // OnDestroy may destroy more; keep going until nothing is pending.
    while (!pendingDestroy.empty()) {
        std::vector<Object*> batch;
        // Swapping leaves pendingDestroy empty for whatever the callbacks queue, which the next
        // turn of the outer loop takes up.
        batch.swap(pendingDestroy);
        for (Object* o : batch) {
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                if (!go->Killed()) DestroyNow(go);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                if (c->Killed()) continue;  // already gone with its object
                DestroyComponentNow(c);
                dirtyOwners.push_back(c->gameObject());
            }
        }
    }
    CompactDestroyed();
}

void Engine::Step(float dt) {
    auto& im = *impl_;
    if (dt < 0) dt = 0;
    Time::frameCount++;
    Time::unscaledDeltaTime = dt;
    Time::unscaledTime += dt;
    Time::realtimeSinceStartup += dt;
    // With dt 0.02 and timeScale 0.5, game time advances by 0.01 while the unscaled clocks advance
    // by 0.02.
    Time::deltaTime = dt * Time::timeScale;
    Time::time += Time::deltaTime;

    // Additive loads requested on an earlier frame arrive now.
    std::vector<PendingLoad> loads;
    for (auto it = im.pendingLoads.begin(); it != im.pendingLoads.end();) {
        if (it->requestedFrame < Time::frameCount) {
            // Due loads are taken out first, so pendingLoads is not being walked while scenes are
            // built. A request stamped with frame 10 is built when frameCount reaches 11.
            loads.push_back(std::move(*it));
            it = im.pendingLoads.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& l : loads) {
        im.BuildScene(l.buildIndex, l.mode);
        l.op->Finish();
    }

    im.RunHooks(FramePhase::Input);

    const size_t n = im.components.size();
    // The first bound leaves components added during the pass for the next frame; the second
    // guards against the list shrinking, as DiscardStaged can make it do.
    for (size_t i = 0; i < n && i < im.components.size(); ++i) {
        Component* c = im.components[i];
        if (!c || !c->isActiveAndEnabled() || c->owner_->staged()) continue;
        if (!c->started_) {
            c->started_ = true;
            c->Start();
            // Start may have disabled or destroyed its own component, in which case Update must
            // not follow.
            if (!c->isActiveAndEnabled()) continue;
        }
        c->Update();
    }

    im.RunRoutines();
    im.RunHooks(FramePhase::Tween);

    const size_t m = im.components.size();
    for (size_t i = 0; i < m && i < im.components.size(); ++i) {
        Component* c = im.components[i];
        // A component that has not had its Start yet, for example one created during this frame's
        // Update pass, gets no LateUpdate.
        if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
        c->LateUpdate();
    }
    im.RunHooks(FramePhase::LateFrame);

    // Scene unloads requested this frame: their objects go with the deferred destruction.
    std::vector<PendingUnload> unloads;
    unloads.swap(im.pendingUnloads);
    for (auto& u : unloads)
        for (GameObject* root : std::vector<GameObject*>(u.scene->roots_)) Destroy(root);
    im.ProcessDestroy();
    for (auto& u : unloads) {
        Scene* s = u.scene;
        // Runs after ProcessDestroy, so OnDestroy callbacks still find the scene in place. If no
        // scene but the survivors is left, activeScene stays null until DefaultScene makes a new
        // one.
        if (im.activeScene == s) im.activeScene = nullptr;
        std::erase_if(im.scenes, [s](const auto& p) { return p.get() == s; });
        if (!im.activeScene)
            for (auto& sc : im.scenes)
                if (sc.get() != im.survivors) {
                    im.activeScene = sc.get();
                    break;
                }
        u.op->Finish();
    }

    im.RunHooks(FramePhase::Render);
}

void Engine::NotifyPause(bool paused) {
    paused_ = paused;
    // Works on a copy, since a callback may add components and reallocate the original list.
    auto comps = impl_->components;
    for (Component* c : comps)
        if (c && c->awoken_ && c->owner_->activeInHierarchy() && !c->IsDestroyScheduled())
            c->OnApplicationPause(paused);
}

void Engine::NotifyQuit() {
    auto comps = impl_->components;
    for (Component* c : comps)
        if (c && c->awoken_ && c->owner_->activeInHierarchy() && !c->IsDestroyScheduled()) c->OnApplicationQuit();
}

GameObject* Engine::CreateStaged(const std::string& name) {
    auto* go = new GameObject(name, nullptr, true);
    impl_->objects.emplace_back(go);
    return go;
}

// An explicit scene wins, then the parent's scene, then the default one. The tree must come from
// CreateStaged.
void Engine::CommitStaged(GameObject* root, Scene* scene, Transform* parent) {
    if (!scene) scene = parent ? parent->gameObject()->scene() : impl_->DefaultScene();
    std::vector<GameObject*> all{root};
    // The list grows while it is walked, so it is indexed; this visits the whole subtree without
    // recursion.
    for (size_t i = 0; i < all.size(); ++i)
        for (Transform* c : all[i]->transform().children()) all.push_back(c->gameObject());
    for (GameObject* g : all) {
        g->staged_ = false;
        g->scene_ = scene;
    }
    if (parent) {
        root->transform().parent_ = parent;
        parent->children_.push_back(&root->transform());
        root->transform().Invalidate();
    } else {
        scene->roots_.push_back(root);
    }
    // Comes last, so anything this activation wakes finds its scene and parent already set.
    root->UpdateActiveInHierarchy();
}

// Kills without OnDisable or OnDestroy. Components leave the engine's raw list before their
// objects are freed, because that sweep reads them.
void Engine::DiscardStaged(GameObject* root) {
    std::vector<GameObject*> all{root};
    for (size_t i = 0; i < all.size(); ++i)
        for (Transform* c : all[i]->transform().children()) all.push_back(c->gameObject());
    for (GameObject* g : all) {
        for (auto& c : g->components_) c->Kill();
        g->transform_.Kill();
        g->Kill();
    }
    // One pass over each list, whatever the size of the discarded tree.
    std::erase_if(impl_->components, [](Component* c) { return !c || c->Killed(); });
    std::erase_if(impl_->objects, [](const auto& p) { return p->Killed(); });
}

// Reset hooks run while the objects still exist. Destroying the parentless objects takes their
// children along and runs the usual callbacks; the clears afterwards drop whatever those callbacks
// created. Frame hooks and reset hooks stay registered.
void Engine::Reset() {
    auto& im = *impl_;
    for (auto& fn : im.resetHooks) fn();
    im.pendingLoads.clear();
    im.pendingUnloads.clear();
    for (auto& go : im.objects)
        if (!go->transform().parent()) Destroy(go.get());
    im.ProcessDestroy();
    im.routines.clear();
    im.invokes.clear();
    im.objects.clear();
    im.components.clear();
    std::erase_if(im.scenes, [&](const auto& p) { return p.get() != im.survivors; });
    im.survivors->roots_.clear();
    im.activeScene = nullptr;
    quitRequested_ = false;
    paused_ = false;
    Time::Reset();
}

}  // namespace eng
