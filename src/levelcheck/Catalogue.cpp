/*
 * Reads the whole level catalogue from content files and lists what is wrong with it, without
 * stopping at the first fault in an entry. It loads the index, collects its general problems, then
 * resolves each level through its sub-scene's JSON to a pool and from there to a template path.
 * Faults of the index as a whole go into the catalogue's problem list, while a fault of one level
 * stays on that level's entry.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "game/LevelCatalogue.h"
#include "levelcheck/LevelCheck.h"

namespace scr {
namespace {

constexpr const char* kIndexFile = "levels/level_index.json";

// The pool file a sub-scene's SubLevelPoolController names, or "" with a reason.
std::string PoolOf(int subscene, std::string& why) {
    // The scene is read as plain JSON, without creating its objects, and the first matching
    // component wins.
    const std::string scene = "scenes/LevelSubscene_" + std::to_string(subscene) + ".json";
    std::ifstream in(eng::Assets::Resolve(scene));
    if (!in) {
        why = scene + " does not exist";
        return "";
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // Text that does not parse yields a discarded value, which is not an array, so it falls
    // through to the reason at the end.
    const auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (doc.is_array())
        for (const auto& node : doc)
            for (const auto& c : node.value("components", nlohmann::json::array()))
                if (c.is_object() && c.value("type", "") == "SubLevelPoolController" && c.contains("subLevelPool") &&
                    c["subLevelPool"].is_string())
                    return c["subLevelPool"].get<std::string>();
    why = scene + " holds no SubLevelPoolController with a subLevelPool";
    return "";
}

// Templates know their full file path; lines name them by content path.
std::string ContentPath(const std::string& file) {
    auto base = std::filesystem::path(eng::Assets::ContentDir()).lexically_normal();
    // A content folder written with a trailing slash has an empty last part; parent_path drops it,
    // so "content/" and "content" give the same base.
    if (!base.has_filename()) base = base.parent_path();
    const auto rel = std::filesystem::path(file).lexically_normal().lexically_relative(base);
    // An empty result means no relative path exists, for example between an absolute and a
    // relative path; the file is then named as given.
    return rel.empty() ? file : rel.generic_string();
}

}  // namespace

Catalogue ReadCatalogue() {
    Catalogue cat;
    std::string err;
    std::shared_ptr<LevelIndexData> index;
    {
        eng::LogCapture quiet;
        index = LevelIndexData::LoadFile(eng::Assets::Resolve(kIndexFile), err);
    }
    if (!index) {
        cat.problems.push_back(std::string(kIndexFile) + ": " + err);
        return cat;
    }
    // The game's own start-up check, which names the file, the field and the level; the
    // entries below are still read one by one, so every other fault is listed too.
    if (std::string p = index->Problem(); !p.empty()) cat.problems.push_back(p);
    {
        // Find reports every icon index used twice as "value-firstIndex".
        eng::LogCapture found;
        // Find returns nothing and reports through the log, so the capture must be alive during
        // this call.
        index->Find();
        for (const auto& line : found.lines())
            cat.problems.push_back(std::string(kIndexFile) + ": levelIconIndices_Config_1 repeats an icon (" +
                                   line.text + ")");
    }
    std::map<int, std::shared_ptr<SubLevelPool>> pools;
    std::map<int, std::string> poolProblems;
    // Tables of unequal length are read up to the shorter one; the mismatch itself was already
    // reported by Problem() above.
    const size_t n = std::min(index->subsceneIndices.size(), index->subIndices.size());
    for (size_t i = 0; i < n; ++i) {
        CatalogueEntry e;
        e.level = static_cast<int>(i) + 1;
        e.subscene = index->subsceneIndices[i];
        e.position = index->subIndices[i];
        // The icon table may be shorter than the other two, in which case the entry keeps its
        // default icon.
        if (i < index->levelIconIndices_Config_1.size()) e.iconIndex = index->levelIconIndices_Config_1[i];
        const std::string where =
            std::string(kIndexFile) + ": entry " + std::to_string(i) + " (level " + std::to_string(e.level) + ")";
        if (e.subscene < 0 || e.position < 0) {
            e.problem = where + ": a negative index";
            cat.levels.push_back(e);
            continue;
        }
        // Each sub-scene is tried once, whether it loads or fails: ten levels in sub-scene 0 share
        // one read of its pool, or repeat the same stored reason.
        if (!pools.count(e.subscene) && !poolProblems.count(e.subscene)) {
            std::string why;
            const std::string poolFile = PoolOf(e.subscene, why);
            if (!poolFile.empty()) {
                eng::LogCapture quiet;  // the pool's own " was loaded" line
                auto pool = SubLevelPool::LoadFile(eng::Assets::Resolve(poolFile), why);
                if (pool)
                    pools[e.subscene] = pool;
                else
                    why = poolFile + ": " + why;
            }
            // From here the sub-scene is in exactly one of the two maps, so the lookup in `pools`
            // further down finds a loaded pool instead of inserting a null one.
            if (!pools.count(e.subscene)) poolProblems[e.subscene] = why;
        }
        if (poolProblems.count(e.subscene)) {
            e.problem = where + ": sub-scene " + std::to_string(e.subscene) + ": " + poolProblems[e.subscene];
        } else {
            const auto& list = pools[e.subscene]->levelPrefabs_1;
            // Positions count from 0: a list of 2 templates accepts 0 and 1 and refuses 2. The
            // cast is sound because negative positions were turned away earlier.
            if (static_cast<size_t>(e.position) >= list.size())
                e.problem = where + ": subIndices = " + std::to_string(e.position) + ", but LevelSubscene_" +
                            std::to_string(e.subscene) + " lists " + std::to_string(list.size()) + " templates";
            else if (!list[static_cast<size_t>(e.position)])
                e.problem = where + ": the template could not be loaded";
            else
                e.templatePath = ContentPath(list[static_cast<size_t>(e.position)]->file());
        }
        // Entries with a problem are kept as well, so the result has one entry per level read, in
        // level order.
        cat.levels.push_back(e);
    }
    return cat;
}

}  // namespace scr
