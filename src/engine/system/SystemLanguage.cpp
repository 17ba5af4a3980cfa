#include "engine/system/SystemLanguage.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace eng {
namespace {

// Unknown doubles as "no override", so Unknown itself cannot be pinned.
SystemLanguage gOverride = SystemLanguage::Unknown;

struct Code {
    const char* iso;
    SystemLanguage language;
};
// "in" is the old code for Indonesian that some systems still report.
const Code kCodes[] = {
    {"ar", SystemLanguage::Arabic},     {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},      {"en", SystemLanguage::English},    {"fi", SystemLanguage::Finnish},
    {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},     {"el", SystemLanguage::Greek},
    {"he", SystemLanguage::Hebrew},     {"iw", SystemLanguage::Hebrew},     {"hi", SystemLanguage::Hindi},
    {"hu", SystemLanguage::Hungarian},  {"id", SystemLanguage::Indonesian}, {"in", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},    {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},
    {"nb", SystemLanguage::Norwegian},  {"nn", SystemLanguage::Norwegian},  {"no", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},     {"pt", SystemLanguage::Portuguese}, {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},    {"es", SystemLanguage::Spanish},    {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},       {"tr", SystemLanguage::Turkish},    {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese},
};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "zh_Hant_TW.UTF-8@x" -> {"zh", "hant", "tw"}
std::vector<std::string> Parts(const std::string& locale) {
    // The charset and modifier go first, so that the hyphen in "UTF-8" is not taken for a
    // separator. With neither mark present, find_first_of gives npos and the whole text is kept.
    std::string s = locale.substr(0, locale.find_first_of(".@"));
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == '_' || c == '-') {
            out.push_back(Lower(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last part has no separator after it, so it is added here. This also means the result
    // holds at least one element, which lets callers read parts[0] without a check.
    out.push_back(Lower(cur));
    return out;
}

// Two passes make a script beat a region wherever they stand: "zh_Hant_CN" matches "hant" in the
// first pass and gives ChineseTraditional, although "cn" alone would give ChineseSimplified. Index
// 0 is the language code and is skipped.
SystemLanguage Chinese(const std::vector<std::string>& parts) {
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i] == "hans") return SystemLanguage::ChineseSimplified;
        if (parts[i] == "hant") return SystemLanguage::ChineseTraditional;
    }
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& r = parts[i];
        if (r == "cn" || r == "sg" || r == "my") return SystemLanguage::ChineseSimplified;
        if (r == "tw" || r == "hk" || r == "mo") return SystemLanguage::ChineseTraditional;
    }
    return SystemLanguage::Chinese;
}

bool IsPlainLocale(const std::string& v) { return v == "C" || v == "POSIX" || v.rfind("C.", 0) == 0; }

std::string Env(const char* name) {
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    // Unset and empty variables therefore look the same to callers.
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

SystemLanguage SystemLanguageFromLocale(const std::string& locale) {
    if (locale.empty() || IsPlainLocale(locale)) return SystemLanguage::Unknown;
    std::vector<std::string> parts = Parts(locale);
    if (parts[0] == "zh") return Chinese(parts);
    for (const Code& c : kCodes)
        if (parts[0] == c.iso) return c.language;
    return SystemLanguage::Unknown;
}

SystemLanguage GetSystemLanguage() {
    if (gOverride != SystemLanguage::Unknown) return gOverride;
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // The first variable that is not empty wins, even if its language turns out to be unknown:
        // LC_ALL=C with LANG=de_DE gives Unknown, not German.
        locale = Env(name);
        if (!locale.empty()) break;
    }
    // LANGUAGE is a priority list that only counts when a real locale is chosen.
    std::string list = Env("LANGUAGE");
    // With LANGUAGE=de:fr and LANG=en_US the result is German. If the first entry is not
    // recognised, the later ones are not tried and the locale decides.
    if (!list.empty() && !IsPlainLocale(locale)) {
        std::string first = list.substr(0, list.find(':'));
        SystemLanguage l = SystemLanguageFromLocale(first);
        if (l != SystemLanguage::Unknown) return l;
    }
    return SystemLanguageFromLocale(locale);
}

void SetSystemLanguageOverride(SystemLanguage language) { gOverride = language; }

const char* SystemLanguageName(SystemLanguage l) {
    switch (l) {
        case SystemLanguage::Unknown: return "Unknown";
        case SystemLanguage::Arabic: return "Arabic";
        case SystemLanguage::Chinese: return "Chinese";
        case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
        case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
        case SystemLanguage::Czech: return "Czech";
        case SystemLanguage::Danish: return "Danish";
        case SystemLanguage::Dutch: return "Dutch";
        case SystemLanguage::English: return "English";
        case SystemLanguage::Finnish: return "Finnish";
        case SystemLanguage::French: return "French";
        case SystemLanguage::German: return "German";
        case SystemLanguage::Greek: return "Greek";
        case SystemLanguage::Hebrew: return "Hebrew";
        case SystemLanguage::Hindi: return "Hindi";
        case SystemLanguage::Hungarian: return "Hungarian";
        case SystemLanguage::Indonesian: return "Indonesian";
        case SystemLanguage::Italian: return "Italian";
        case SystemLanguage::Japanese: return "Japanese";
        case SystemLanguage::Korean: return "Korean";
        case SystemLanguage::Norwegian: return "Norwegian";
        case SystemLanguage::Polish: return "Polish";
        case SystemLanguage::Portuguese: return "Portuguese";
        case SystemLanguage::Romanian: return "Romanian";
        case SystemLanguage::Russian: return "Russian";
        case SystemLanguage::Spanish: return "Spanish";
        case SystemLanguage::Swedish: return "Swedish";
        case SystemLanguage::Thai: return "Thai";
        case SystemLanguage::Turkish: return "Turkish";
        case SystemLanguage::Ukrainian: return "Ukrainian";
        case SystemLanguage::Vietnamese: return "Vietnamese";
    }
    return "Unknown";
}

}  // namespace eng
