// What saving the player record costs the frame it happens in: the game saves after every
// won level, skin unlock, language and level choice, on the main loop, and the store
// flushes each save to disk (a journalled SQLite commit). The store file sits in
// BENCH_DATA_DIR (default: a fresh folder beside the build), on the disk the game would use.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/persist/PlayerPrefs.h"
#include "player/UserData.h"
#include "shared/GameContext.h"

namespace {

void RecordSave(benchmark::State& state) {
    namespace fs = std::filesystem;
    const char* where = std::getenv("BENCH_DATA_DIR");
    const fs::path dir = where ? fs::path(where) : fs::current_path() / "bench-record-save";
    fs::remove_all(dir);
    fs::create_directories(dir);
    scr::GameContext::Init();
    eng::PlayerPrefs::SetDataDirectory(dir.string());
    scr::UserData::Load();
    std::vector<double> ms;
    for (auto _ : state) {
        scr::UserData::current()->level += 1;  // a won level: the text changes every time
        const auto t0 = std::chrono::steady_clock::now();
        const bool saved = scr::UserData::Save();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (!saved) state.SkipWithError("the store could not be written");
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
        state.counters["max_ms"] = ms.back();
    }
    eng::PlayerPrefs::Close();
    eng::PlayerPrefs::SetDataDirectory("");
    scr::GameContext::Shutdown();
    fs::remove_all(dir);
}
BENCHMARK(RecordSave)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
