// The stroke planner's cost as the points grow: valid points scattered over the lower half
// of the picture, invalid ones (a quarter as many) over the upper half. A plan should cost
// about n log n: doubling n a little more than doubles the time.
#include <benchmark/benchmark.h>

#include "erase/StrokePlanner.h"

namespace {

std::vector<eng::Vec2> Scatter(size_t n, float y0, float y1, uint32_t seed) {
    std::vector<eng::Vec2> out;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float u = float(seed >> 8) / float(1 << 24);
        seed = seed * 1664525u + 1013904223u;
        const float v = float(seed >> 8) / float(1 << 24);
        out.push_back({-2.5f + 5.0f * u, y0 + (y1 - y0) * v});
    }
    return out;
}

void Plan(benchmark::State& state) {
    scr::StrokeProblem p;
    p.radius = 0.05f;
    p.area = {-2.6f, -3.2f, 5.2f, 6.0f};
    p.validPoints = Scatter(size_t(state.range(0)), -3, -0.2f, 1);
    p.invalidPoints = Scatter(size_t(state.range(0)) / 4, 0.2f, 2.7f, 2);
    p.maxPoints = 1 << 20;
    for (auto _ : state) {
        scr::StrokePlan plan = scr::PlanStroke(p);
        if (!plan.ok) state.SkipWithError(plan.reason.c_str());
        benchmark::DoNotOptimize(plan.path.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(Plan)->RangeMultiplier(4)->Range(256, 65536)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
