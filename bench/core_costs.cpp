// Costs of the engine's bookkeeping that must grow linearly with the world: one frame of
// N waiting routines, tearing down N sibling objects (one by one and with their parent),
// and discarding a staged template of N objects that fails at its last node.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace eng;

namespace {

struct Host : Component {};

Routine Ticker() {
    for (;;) co_await NextFrame{};
}

void RoutinesPerFrame(benchmark::State& state) {
    Engine::Get().Reset();
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) GameObject::Create("r")->AddComponent<Host>()->StartCoroutine(Ticker());
    Engine::Get().Step(0.016f);
    for (auto _ : state) Engine::Get().Step(0.016f);
    state.counters["routines"] = n;
    Engine::Get().Reset();
}
BENCHMARK(RoutinesPerFrame)->Arg(1000)->Arg(4000)->Arg(10000)->Arg(16000)->Unit(benchmark::kMillisecond);

// range(1): 0 = every sibling destroyed on its own, 1 = their parent destroyed.
void DestroySiblings(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Get().Reset();
        GameObject* parent = GameObject::Create("parent");
        std::vector<GameObject*> kids;
        kids.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            GameObject* g = GameObject::Create("kid");
            g->AddComponent<Host>();
            g->transform().SetParent(&parent->transform(), false);
            kids.push_back(g);
        }
        state.ResumeTiming();
        if (state.range(1) == 0)
            for (GameObject* g : kids) Destroy(g);
        else
            Destroy(parent);
        Engine::Get().Step(0.016f);
    }
    Engine::Get().Reset();
}
BENCHMARK(DestroySiblings)
    ->ArgsProduct({{25000, 100000, 200000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void DiscardFailingTemplate(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::string doc = R"({"name":"Big","children":[)";
    for (int i = 0; i < n; ++i) doc += R"({"name":"n)" + std::to_string(i) + R"("},)";
    doc += R"({"name":"last","components":[{"type":"NoSuchComponent"}]}]})";
    auto tpl = Template::Parse(doc, "big.json");
    Engine::Get().Reset();
    for (auto _ : state) {
        LogCapture quiet;
        benchmark::DoNotOptimize(tpl->Instantiate());
    }
    Engine::Get().Reset();
}
BENCHMARK(DiscardFailingTemplate)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
