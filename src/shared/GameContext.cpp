#include "shared/GameContext.h"

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace scr {
namespace {
// The scene manager holds the one pointer; the context owns itself from Init to Shutdown.
GameContext* Held() { return dynamic_cast<GameContext*>(eng::SceneManager::Context()); }
}  // namespace

void GameContext::Init() {
    ENG_ASSERT(!eng::SceneManager::Context(), "a game context is already up: Shutdown comes first");
    if (eng::SceneManager::Context()) return;
    eng::SceneManager::SetContext(new GameContext());
}

void GameContext::Shutdown() {
    GameContext* ctx = Held();
    if (!ctx) return;
    // Taken back before it goes, so what runs in the steps and destructors sees no context.
    eng::SceneManager::SetContext(nullptr);
    delete ctx;
}

void GameContext::Reset() {
    Shutdown();
    Init();
}

bool GameContext::IsUp() { return Held() != nullptr; }

GameContext* GameContext::TryActive() { return Held(); }

GameContext& GameContext::Active() {
    GameContext* ctx = Held();
    ENG_ASSERT(ctx, "no game context is up (GameContext::Init)");
    return ctx ? *ctx : Rescue();
}

GameContext& GameContext::Of(const eng::Component& component) {
    const eng::GameObject* go = component.gameObject();
    eng::Scene* scene = go ? go->scene() : nullptr;
    auto* ctx = dynamic_cast<GameContext*>(scene ? scene->context() : eng::SceneManager::Context());
    ENG_ASSERT(ctx, "the component's scene has no game context (GameContext::Init)");
    return ctx ? *ctx : Rescue();
}

GameContext& GameContext::Rescue() {
    // Optimised builds carry on past the assertion: a context for the rest of the run
    // rather than a crash.
    eng::Log::Error("no game context is up; one is made for the rest of the run");
    if (!Held()) eng::SceneManager::SetContext(new GameContext());
    return *Held();
}

void GameContext::OnShutdown(std::function<void()> step) {
    if (step) shutdownSteps_.push_back(std::move(step));
}

GameContext::~GameContext() {
    while (!shutdownSteps_.empty()) {
        auto step = std::move(shutdownSteps_.back());
        shutdownSteps_.pop_back();
        step();
    }
    while (!values_.empty()) values_.pop_back();
}

}  // namespace scr
