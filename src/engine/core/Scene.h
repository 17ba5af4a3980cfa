// Scenes and the scene registry.
//
// A scene is a named set of root objects. Scenes are registered by name with a builder
// (code, or a template reader from engine/content); their build index is the order of
// registration. Loading builds the scene's objects:
//     SceneManager::Register("Main", [](Scene& s) { ... create objects ... });
//     SceneManager::LoadScene("Main");                       // replaces the loaded scenes
//     auto op = SceneManager::LoadSceneAsync("Level_1", LoadSceneMode::Additive);
//     // op->isDone() turns true on a later frame, when the objects exist.
//     SceneManager::UnloadSceneAsync("Level_1");             // gone at the end of a frame
// Objects marked with DontDestroyOnLoad live in a scene of their own that is never
// unloaded.
//
// A game keeps what lasts a session (its records, its managers) in a context of its own,
// derived from SceneContext; it hands it to the scene manager once, and every scene
// answers it from then on, so a component reaches it through its scene:
//     SceneManager::SetContext(&myContext);  ...  go->scene()->context()
// The manager does not own it: whoever set it clears it (SetContext(nullptr)) before it
// goes. Engine::Reset leaves it alone.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class GameObject;

class SceneContext {
public:
    virtual ~SceneContext() = default;
};

class Scene {
public:
    // The session's context (SceneManager::SetContext); null while none is set.
    SceneContext* context() const;
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    int handle() const { return handle_; }
    const std::vector<GameObject*>& rootObjects() const { return roots_; }
    // Its builder could not make it (a template that failed, with its error logged); the
    // scene is there but empty, and a game starting in it should stop.
    bool buildFailed() const { return buildFailed_; }
    void MarkBuildFailed() { buildFailed_ = true; }

private:
    friend class Engine;
    friend class GameObject;
    friend class SceneManager;
    friend void DontDestroyOnLoad(GameObject* go);
    std::string name_;
    int buildIndex_ = -1;
    int handle_ = 0;
    bool loaded_ = true;
    bool unloading_ = false;
    bool buildFailed_ = false;
    std::vector<GameObject*> roots_;
};

enum class LoadSceneMode { Single, Additive };

class AsyncOperation {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : 0.0f; }
    // Called once when the operation finishes (at once if it already has).
    void OnCompleted(std::function<void()> fn);

private:
    friend class Engine;
    friend class SceneManager;
    void Finish();
    bool done_ = false;
    std::vector<std::function<void()>> callbacks_;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
public:
    // Adds a scene to the registry; returns its build index. Re-registering a name
    // replaces its builder and keeps its index.
    static int Register(const std::string& name, SceneBuilder builder);
    static bool IsRegistered(const std::string& name);
    static int BuildIndexOf(const std::string& name);  // -1 when unknown
    static std::string NameOf(int buildIndex);         // "" when unknown
    static std::vector<std::string> RegisteredNames();
    static void ClearRegistry();

    // Single mode: every loaded scene but the survivors' one is unloaded, the new scene
    // is built at once and becomes active. Returns null for an unknown scene.
    static Scene* LoadScene(const std::string& name);
    static Scene* LoadScene(int buildIndex);
    // Builds the scene's objects at the start of a later frame. Unknown scene: null.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Additive);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Additive);
    // Destroys the scene's objects at the end of the current frame. Not loaded: null.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

    static Scene* GetActiveScene();
    static void SetActiveScene(Scene* s);
    static Scene* GetSceneByName(const std::string& name);  // loaded scenes only
    static int sceneCount();                                // loaded, survivors' scene excluded
    static Scene* GetSceneAt(int i);
    // An empty scene, created on demand (tests and tools).
    static Scene* CreateScene(const std::string& name);

    // The context every scene answers (see the top of this file).
    static void SetContext(SceneContext* context);
    static SceneContext* Context();
};

}  // namespace eng
