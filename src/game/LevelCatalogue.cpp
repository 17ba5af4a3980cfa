#include "game/LevelCatalogue.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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
    if (auto unused = r.UnusedKeys(); !unused.empty()) {
        err = "field \"" + unused.front() + "\": no such field on " + kind;
        return false;
    }
    return true;
}

}  // namespace

void LevelIndexData::GetLevelIndex(int level, int& subsceneIndex, int& subIndex) const {
    subsceneIndex = subsceneIndices[size_t(level - 1)];
    subIndex = subIndices[size_t(level - 1)];
}

void LevelIndexData::Find() const {
    std::vector<int> seen;
    for (int v : levelIconIndices_Config_1) {
        auto it = std::find(seen.begin(), seen.end(), v);
        if (it == seen.end())
            seen.push_back(v);
        else
            eng::Log::Info(v, "-", it - seen.begin());
    }
}

std::string LevelIndexData::Problem() const {
    if (MaxLevel() <= kWrapStart)
        return "it holds " + std::to_string(MaxLevel()) + " levels; more than " + std::to_string(kWrapStart) +
               " are needed";
    if (subsceneIndices.size() < subIndices.size())
        return "subsceneIndices has " + std::to_string(subsceneIndices.size()) + " entries for " +
               std::to_string(MaxLevel()) + " levels";
    for (int i = 0; i < MaxLevel(); ++i)
        if (subsceneIndices[size_t(i)] < 0 || subIndices[size_t(i)] < 0)
            return "level " + std::to_string(i + 1) + " has a negative index";
    return {};
}

void LevelIndexData::Reflect(eng::FieldVisitor& f) {
    f.Field("subsceneIndices", subsceneIndices);
    f.Field("subIndices", subIndices);
    f.Field("levelIconIndices_Config_1", levelIconIndices_Config_1);
}

std::shared_ptr<LevelIndexData> LevelIndexData::LoadFile(const std::string& file, std::string& err) {
    auto data = std::make_shared<LevelIndexData>();
    if (!ReadRecord(file, "LevelIndexData", *data, err)) return nullptr;
    return data;
}

void SubLevelPool::Reflect(eng::FieldVisitor& f) { f.Field("levelPrefabs_1", levelPrefabs_1); }

std::shared_ptr<SubLevelPool> SubLevelPool::LoadFile(const std::string& file, std::string& err) {
    auto pool = std::make_shared<SubLevelPool>();
    if (!ReadRecord(file, "SubLevelPool", *pool, err)) return nullptr;
    pool->name = std::filesystem::path(file).stem().string();
    eng::Log::Warning(pool->name, " was loaded");
    return pool;
}

}  // namespace scr
