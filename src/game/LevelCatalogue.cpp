/*
 * Reads the level index and the sub-scene template lists from JSON and answers where a designed
 * level lives. Both loaders fill a fresh record through one strict reader, which calls the
 * record's own Reflect, and give back null with a reason in `err` when anything is off. The index
 * is then queried by designed level without bounds checks, so its consistency check has to pass
 * before lookups can be relied on.
 */
#include "game/LevelCatalogue.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/Assets.h"
#include "engine/content/JsonFieldReader.h"
#include "engine/core/Log.h"

namespace scr {
namespace {

// Reads a JSON object file into a record; a typo'd key is refused rather than ignored.
template <class T>
bool ReadRecord(const std::string& file, const char* kind, T& record, std::string& err) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err = "cannot read the file";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions switched off, malformed text comes back as a discarded value instead of
    // throwing, so it ends in the same error as a valid document that is not an object, such as a
    // top-level array.
    const auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        err = "not a JSON object";
        return false;
    }
    eng::JsonFieldReader r(doc);
    record.Reflect(r);
    if (!r.ok()) {
        err = "field \"" + r.errorField() + "\": " + r.error();
        return false;
    }
    // Must follow Reflect: a key counts as used once a field has asked for it. Just the first
    // leftover is named, so a file with two typos takes two loads to clear.
    if (auto unused = r.UnusedKeys(); !unused.empty()) {
        err = "field \"" + unused.front() + "\": no such field on " + kind;
        return false;
    }
    return true;
}

// Lines name content files as the content folder does ("levels/level_index.json").
std::string ContentPath(const std::string& file) {
    const std::string dir = eng::Assets::ContentDir();
    // The slash after the folder is required so that a sibling with the same prefix is not cut:
    // with "content", "content/levels/a.json" becomes "levels/a.json", while "content2/a.json"
    // stays whole.
    if (!dir.empty() && file.size() > dir.size() + 1 && file.compare(0, dir.size(), dir) == 0 &&
        file[dir.size()] == '/')
        return file.substr(dir.size() + 1);
    return file;
}

}  // namespace

void LevelIndexData::GetLevelIndex(int level, int& subsceneIndex, int& subIndex) const {
    // Levels count from 1 and the tables from 0, so level 1 reads slot 0. The caller must keep
    // `level` within 1..MaxLevel().
    subsceneIndex = subsceneIndices[size_t(level - 1)];
    subIndex = subIndices[size_t(level - 1)];
}

void LevelIndexData::Find() const {
    // Holds each distinct value once, in order of first appearance, and the number logged is a
    // position in this list: 5, 5, 7, 7 logs 5 with 0 and 7 with 1.
    std::vector<int> seen;
    for (int v : levelIconIndices_Config_1) {
        auto it = std::find(seen.begin(), seen.end(), v);
        if (it == seen.end())
            seen.push_back(v);
        else
            eng::Log::Info(v, "-", it - seen.begin());
    }
}

std::string LevelIndexData::Problem(const std::function<bool(const std::string&)>& isScene) const {
    const std::string at = (file.empty() ? std::string("the level catalogue") : file) + ": ";
    auto n = [](size_t v) { return std::to_string(v); };
    // Lengths are compared first because the loop below indexes both tables with one counter. The
    // level named is the first one lacking an entry: with 5 sub-scenes and 3 positions, level 4
    // has no place.
    if (subsceneIndices.size() != subIndices.size()) {
        const size_t level = std::min(subsceneIndices.size(), subIndices.size()) + 1;
        return at + "subsceneIndices has " + n(subsceneIndices.size()) + " entries and subIndices " +
               n(subIndices.size()) + ", so level " + n(level) + " has no " +
               (subsceneIndices.size() < subIndices.size() ? "sub-scene" : "place in its sub-scene");
    }
    if (levelIconIndices_Config_1.size() != subIndices.size())
        return at + "levelIconIndices_Config_1 has " + n(levelIconIndices_Config_1.size()) + " entries for " +
               n(subIndices.size()) + " levels";
    // Exactly kWrapStart levels is still too few: 20 fails, 21 passes.
    if (MaxLevel() <= kWrapStart)
        return at + "subIndices has " + n(subIndices.size()) + " levels; more than " + n(kWrapStart) + " are needed";
    for (size_t i = 0; i < subIndices.size(); ++i) {
        const std::string level = " (level " + n(i + 1) + ")";
        if (subsceneIndices[i] < 0)
            return at + "subsceneIndices[" + n(i) + "] is " + std::to_string(subsceneIndices[i]) + level;
        if (subIndices[i] < 0) return at + "subIndices[" + n(i) + "] is " + std::to_string(subIndices[i]) + level;
        // Skipped when no callback is given; negative indices have already returned above, so no
        // scene name is built from one.
        if (isScene && !isScene(SubsceneName(subsceneIndices[i])))
            return at + "subsceneIndices[" + n(i) + "] is " + std::to_string(subsceneIndices[i]) + level + ", but " +
                   SubsceneName(subsceneIndices[i]) + " is not a scene";
    }
    return {};
}

std::string LevelIndexData::SubsceneName(int index) { return "LevelSubscene_" + std::to_string(index); }

void LevelIndexData::Reflect(eng::FieldVisitor& f) {
    f.Field("subsceneIndices", subsceneIndices);
    f.Field("subIndices", subIndices);
    f.Field("levelIconIndices_Config_1", levelIconIndices_Config_1);
}

std::shared_ptr<LevelIndexData> LevelIndexData::LoadFile(const std::string& file, std::string& err) {
    auto data = std::make_shared<LevelIndexData>();
    if (!ReadRecord(file, "LevelIndexData", *data, err)) return nullptr;
    // Not part of Reflect, so it is set here; Problem() starts its messages with it.
    data->file = ContentPath(file);
    return data;
}

void SubLevelPool::Reflect(eng::FieldVisitor& f) { f.Field("levelPrefabs_1", levelPrefabs_1); }

std::shared_ptr<SubLevelPool> SubLevelPool::LoadFile(const std::string& file, std::string& err) {
    auto pool = std::make_shared<SubLevelPool>();
    if (!ReadRecord(file, "SubLevelPool", *pool, err)) return nullptr;
    // "levels/pool_0.json" gives "pool_0".
    pool->name = std::filesystem::path(file).stem().string();
    eng::Log::Warning(pool->name, " was loaded");
    return pool;
}

}  // namespace scr
