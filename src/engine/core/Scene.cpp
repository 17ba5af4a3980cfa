/*
 * Keeps the table of scene builders and turns load and unload requests into changes to the
 * engine's scene list. A synchronous load runs BuildScene straight away, while the asynchronous
 * calls queue an entry with an AsyncOperation that the caller can watch. Unloading clears a
 * scene's loaded flag at once, so the lookups skip it while its removal is still pending. The
 * registry and the context pointer are globals here; scenes, queues and the active scene live in
 * the engine's Impl.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/EngineImpl.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {
namespace {
struct Registered {
    std::string name;
    SceneBuilder builder;
};
// A function-local static is built on first use, so scenes can be registered even from another
// file's static initializers.
std::vector<Registered>& Registry() {
    static std::vector<Registered> r;
    return r;
}
Engine::Impl& Im() { return Engine::Get().impl(); }
SceneContext* gContext = nullptr;
}  // namespace

SceneContext* Scene::context() const { return gContext; }
void SceneManager::SetContext(SceneContext* context) { gContext = context; }
SceneContext* SceneManager::Context() { return gContext; }

void AsyncOperation::OnCompleted(std::function<void()> fn) {
    if (!fn) return;
    if (done_)
        fn();
    else
        callbacks_.push_back(std::move(fn));
}

void AsyncOperation::Finish() {
    // The flag is set and the list moved out before the calls, so a callback that calls
    // OnCompleted on this operation runs its function at once and does not grow the vector being
    // walked.
    done_ = true;
    auto cbs = std::move(callbacks_);
    callbacks_.clear();
    for (auto& f : cbs) f();
}

int SceneManager::Register(const std::string& name, SceneBuilder builder) {
    auto& r = Registry();
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i].name == name) {
            r[i].builder = std::move(builder);
            return static_cast<int>(i);
        }
    r.push_back({name, std::move(builder)});
    return static_cast<int>(r.size() - 1);
}

bool SceneManager::IsRegistered(const std::string& name) { return BuildIndexOf(name) >= 0; }

int SceneManager::BuildIndexOf(const std::string& name) {
    auto& r = Registry();
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string SceneManager::NameOf(int buildIndex) {
    auto& r = Registry();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(r.size())) return "";
    return r[static_cast<size_t>(buildIndex)].name;
}

std::vector<std::string> SceneManager::RegisteredNames() {
    std::vector<std::string> out;
    for (auto& r : Registry()) out.push_back(r.name);
    return out;
}

// Indices handed out earlier go stale; the next Register starts again at 0.
void SceneManager::ClearRegistry() { Registry().clear(); }

void Engine::Impl::BuildScene(int buildIndex, LoadSceneMode mode) {
    // There is no range check here: callers must pass a registered index, as LoadScene ensures
    // through NameOf.
    auto& r = Registry()[static_cast<size_t>(buildIndex)];
    if (mode == LoadSceneMode::Single) {
        for (auto& s : scenes) {
            if (s.get() == survivors) continue;
            s->loaded_ = false;
            // Walks a copy of the roots, so the loop stays valid if destroying one changes roots_.
            for (GameObject* root : std::vector<GameObject*>(s->roots_)) Destroy(root);
            pendingUnloads.push_back({s.get(), std::make_shared<AsyncOperation>()});
        }
        activeScene = nullptr;
    }
    Scene* scene = NewScene(r.name, buildIndex);
    if (!activeScene) activeScene = scene;
    // Objects created by the builder land in this scene.
    Scene* previous = activeScene;
    // With A active, an additive load of B makes B active while its builder runs, then puts A
    // back. With nothing active, previous is already B, so B stays active.
    activeScene = scene;
    if (r.builder) r.builder(*scene);
    if (mode == LoadSceneMode::Additive && previous != scene) activeScene = previous;
}

Scene* SceneManager::LoadScene(int buildIndex) {
    if (NameOf(buildIndex).empty()) {
        Log::Error("scene with build index ", buildIndex, " is not registered");
        return nullptr;
    }
    Im().BuildScene(buildIndex, LoadSceneMode::Single);
    return Im().activeScene;
}

Scene* SceneManager::LoadScene(const std::string& name) {
    const int i = BuildIndexOf(name);
    if (i < 0) {
        Log::Error("scene '", name, "' is not registered");
        return nullptr;
    }
    return LoadScene(i);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    if (NameOf(buildIndex).empty()) {
        Log::Error("scene with build index ", buildIndex, " is not registered");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    Im().pendingLoads.push_back({buildIndex, mode, op, Time::frameCount});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    const int i = BuildIndexOf(name);
    if (i < 0) {
        Log::Error("scene '", name, "' is not registered");
        return nullptr;
    }
    return LoadSceneAsync(i, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    auto& im = Im();
    for (auto& s : im.scenes) {
        // A scene already on its way out is passed over, so a second call with the same name picks
        // another loaded scene of that name or returns null.
        if (s.get() == im.survivors || s->name_ != name || !s->loaded_ || s->unloading_) continue;
        s->unloading_ = true;
        s->loaded_ = false;
        auto op = std::make_shared<AsyncOperation>();
        im.pendingUnloads.push_back({s.get(), op});
        return op;
    }
    return nullptr;
}

Scene* SceneManager::GetActiveScene() { return Im().DefaultScene(); }
void SceneManager::SetActiveScene(Scene* s) {
    if (s && s->loaded_) Im().activeScene = s;
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (auto& s : Im().scenes)
        if (s->name_ == name && s->loaded_ && s.get() != Im().survivors) return s.get();
    return nullptr;
}

int SceneManager::sceneCount() {
    int n = 0;
    for (auto& s : Im().scenes) n += s->loaded_ && s.get() != Im().survivors;
    return n;
}

Scene* SceneManager::GetSceneAt(int i) {
    // The && chain counts i down only on loaded scenes outside the survivors' one: with i = 1 the
    // first such scene takes it to 0 and the second is returned. A negative i matches nothing.
    for (auto& s : Im().scenes)
        if (s->loaded_ && s.get() != Im().survivors && i-- == 0) return s.get();
    return nullptr;
}

Scene* SceneManager::CreateScene(const std::string& name) {
    // The index -1 marks a scene that has no registry entry.
    Scene* s = Im().NewScene(name, -1);
    if (!Im().activeScene) Im().activeScene = s;
    return s;
}

}  // namespace eng
