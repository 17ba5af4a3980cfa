// The game's languages. A value is also the column of the language table and the
// integer stored under "language".
#pragma once

#include <string>
#include <vector>

namespace scr {

enum class LanguageType : int {
    UNKNOWN = 0,
    ENGLISH = 1,
    VIETNAMESE = 2,
    FRENCH = 3,
    JAPANESE = 4,
    KOREAN = 5,
    CHINESE = 6,
    DUTCH = 7,
    GERMAN = 8,
    ITALIAN = 9,
    PORTUGUESE = 10,
    RUSSIAN = 11,
    SPANISH = 12,
    INDONESIAN = 13,
};

inline constexpr int kLanguageCount = 14;  // UNKNOWN included: the table has 14 cells a line

// Enum names in value order, for templates ("language": "GERMAN").
const std::vector<std::string>& LanguageTypeNames();
// The language's code as fonts and line breaking know it (en, ja, zh-cn, ...); "" for
// UNKNOWN and values outside the enumeration.
const std::string& LanguageCode(LanguageType language);

}  // namespace scr
