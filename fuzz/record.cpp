// The player record: any stored text either reads or is refused, and what it reads as
// writes back to a text that reads again as the same record (load, save, load).
#include <cstddef>
#include <cstdint>
#include <string>

#include "Harness.h"
#include "engine/persist/JsonRecord.h"
#include "player/UserData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    scr::UserData first;
    std::vector<std::string> problems;
    if (!eng::Json::FromText(text, first, &problems)) return 0;
    const std::string saved = eng::Json::ToText(first);
    scr::UserData second;
    if (!eng::Json::FromText(saved, second)) fuzz::Broken("a saved record does not read back: " + saved);
    if (eng::Json::ToText(second) != saved) fuzz::Broken("a record changed on its way back: " + saved);
    return 0;
}
