// The level catalogue: where each designed level lives.
//
// LevelIndexData (content asset, levels/level_index.json) maps designed level E (1..N) to
// a sub-scene "LevelSubscene_<s>" and a position p in that sub-scene's template list:
//     {"subsceneIndices": [0, 0, 1], "subIndices": [0, 1, 0], "levelIconIndices_Config_1": [3, 7, 4]}
//     int s, p;  index->GetLevelIndex(E, s, p);
// SubLevelPool (content asset, levels/pool_<s>.json) is that sub-scene's template list:
//     {"levelPrefabs_1": ["levels/level_01.json", "levels/level_02.json"]}
// and logs "<file stem> was loaded" when it loads (expected, a warning on purpose so the
// load order shows in release logs).
// Traps: GetLevelIndex does not check E; callers wrap the player's level first and the
// catalogue is checked once at start-up with Problem(). The game needs N > 20, since
// levels past N cycle over the designed levels 20..N-1.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Fields.h"

namespace scr {

class LevelIndexData {
public:
    std::vector<int> subsceneIndices;
    std::vector<int> subIndices;
    std::vector<int> levelIconIndices_Config_1;

    int MaxLevel() const { return int(subIndices.size()); }
    // Past the last designed level, play cycles over the designed levels from the one after
    // this to the one before the last, then this one: a catalogue must hold more.
    static constexpr int kWrapStart = 20;
    void GetLevelIndex(int level, int& subsceneIndex, int& subIndex) const;
    // Authoring check: logs "value-firstIndex" for every icon index used more than once.
    void Find() const;
    // Empty when the three tables are of one length, every designed level has both indices
    // (naming a scene, when `isScene` is given) and the game can wrap around; else one line
    // naming the file, the field and the level.
    std::string Problem(const std::function<bool(const std::string&)>& isScene = {}) const;
    static std::string SubsceneName(int index);
    std::string file;  // the content path it was read from

    void Reflect(eng::FieldVisitor& f);
    static std::shared_ptr<LevelIndexData> LoadFile(const std::string& file, std::string& err);
};

class SubLevelPool {
public:
    std::string name;  // the file stem, for the load line
    std::vector<std::shared_ptr<eng::Template>> levelPrefabs_1;

    void Reflect(eng::FieldVisitor& f);
    static std::shared_ptr<SubLevelPool> LoadFile(const std::string& file, std::string& err);
};

}  // namespace scr
