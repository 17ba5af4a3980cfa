// Engine internals shared by the core's .cpp files. Not for use outside engine/core.
#pragma once

#include <list>
#include <map>

#include "engine/core/Engine.h"

namespace eng {

struct RoutineEntry {
    long id = 0;
    Component* owner = nullptr;
    Ref<Component> ownerRef;
    Routine routine;
};

struct InvokeEntry {
    long id = 0;
    Ref<Component> owner;
    double due = 0;
    std::function<void()> fn;
};

struct PendingLoad {
    int buildIndex;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> op;
    long requestedFrame;
};

struct PendingUnload {
    Scene* scene;
    std::shared_ptr<AsyncOperation> op;
};

struct Engine::Impl {
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<Component*> components;  // creation order; null slots compacted per frame
    bool componentsHaveHoles = false;
    std::vector<Object*> pendingDestroy;
    // Lists that hold killed entries until the end of the destruction pass; compacting
    // once there keeps tearing down many siblings linear.
    std::vector<Transform*> dirtyParents;
    std::vector<Scene*> dirtyScenes;
    std::vector<GameObject*> dirtyOwners;

    std::vector<std::unique_ptr<Scene>> scenes;  // loaded scenes, first = survivors' scene
    Scene* activeScene = nullptr;
    Scene* survivors = nullptr;
    int nextSceneHandle = 1;

    std::list<RoutineEntry> routines;
    std::list<InvokeEntry> invokes;
    long nextRoutineId = 1;

    std::vector<PendingLoad> pendingLoads;
    std::vector<PendingUnload> pendingUnloads;

    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks;
    int nextHookId = 1;
    std::vector<std::function<void()>> resetHooks;

    Scene* NewScene(const std::string& name, int buildIndex);
    Scene* DefaultScene();
    void RunHooks(FramePhase phase);
    void RunRoutines();
    void ProcessDestroy();
    void DestroyNow(GameObject* go);
    void CompactDestroyed();
    void DestroyComponentNow(Component* c);
    void StopRoutinesOf(const Component* c);
    void BuildScene(int buildIndex, LoadSceneMode mode);
};

// Resumes the innermost awaited routine of a chain; returns true when the chain is done.
bool ResumeChain(Routine::Handle top);

}  // namespace eng
