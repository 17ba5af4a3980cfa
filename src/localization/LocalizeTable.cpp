/*
 * Turns the raw language table into lines and cells and maps a language to its name and short
 * code. ParseLocalizeTable strips the byte-order mark, then splits the text into lines and each
 * line into cells. The functions share no state; the two lists are constants built on first use.
 */
#include "localization/LocalizeTable.h"

#include "localization/LanguageType.h"

namespace scr {

const std::vector<std::string>& LanguageTypeNames() {
    static const std::vector<std::string> names = {"UNKNOWN",    "ENGLISH", "VIETNAMESE", "FRENCH",    "JAPANESE",
                                                   "KOREAN",     "CHINESE", "DUTCH",      "GERMAN",    "ITALIAN",
                                                   "PORTUGUESE", "RUSSIAN", "SPANISH",    "INDONESIAN"};
    return names;
}

const std::string& LanguageCode(LanguageType language) {
    static const std::vector<std::string> codes = {"",   "en", "vi", "fr", "ja", "ko", "zh-cn",
                                                   "nl", "de", "it", "pt", "ru", "es", "id"};
    const size_t i = static_cast<size_t>(language);
    // The code list is indexed by the enum's numeric value, so its order must follow LanguageType.
    // A value past the end falls back to the first entry.
    return i < codes.size() ? codes[i] : codes[0];
}

std::string StripByteOrderMark(const std::string& text) {
    // Searching backwards from position 0 can match only at the very start.
    return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(cur));
            cur.clear();
            // Swallows the LF of a CR LF pair, so "a\r\nb" gives two lines, not three.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur.push_back(c);
        }
    }
    // A text that ends with a break has an empty last line, as the table format says.
    lines.push_back(std::move(cur));
    return lines;
}

std::vector<std::string> SplitCells(const std::string& line) {
    std::vector<std::string> cells;
    size_t start = 0;
    // "a\t\tb" gives "a", "" and "b", and an empty line gives one empty cell, so the result always
    // has at least one.
    for (;;) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string::npos) {
            cells.push_back(line.substr(start));
            return cells;
        }
        cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

}  // namespace scr
