// check_level_index [CONTENT_DIR]: reads levels/level_index.json of the content folder (the
// build's by default), lists every icon index used by more than one level as
// "value-firstIndex", and checks that every level points into its sub-scene's list.
// Exit code 0 when the catalogue can be played, 1 otherwise.
#include <cstdio>
#include <map>

#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/CommandLine.h"
#include "game/GameRegistration.h"
#include "game/LevelCatalogue.h"

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : eng::CommandLine::DefaultContentDir();
    eng::Assets::SetContentDir(dir);
    scr::RegisterGameComponents();
    eng::Log::SetStderrLevel(eng::LogLevel::Info);
    auto index = eng::Assets::Load<scr::LevelIndexData>("levels/level_index.json");
    if (!index) return 1;
    index->Find();
    bool ok = true;
    if (const std::string why = index->Problem(); !why.empty()) {
        eng::Log::Error("levels/level_index.json: ", why);
        ok = false;
    }
    std::map<int, std::shared_ptr<scr::SubLevelPool>> pools;
    for (int level = 1; ok && level <= index->MaxLevel(); ++level) {
        int s = 0, p = 0;
        index->GetLevelIndex(level, s, p);
        auto& pool = pools[s];
        if (!pool) pool = eng::Assets::Load<scr::SubLevelPool>("levels/pool_" + std::to_string(s) + ".json");
        if (!pool || size_t(p) >= pool->levelPrefabs_1.size()) {
            eng::Log::Error("level ", level, ": LevelSubscene_", s, " has no level at index ", p);
            ok = false;
        }
    }
    std::printf("%d levels in %zu sub-scenes: %s\n", index->MaxLevel(), pools.size(), ok ? "ok" : "NOT playable");
    return ok ? 0 : 1;
}
