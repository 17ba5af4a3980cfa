// The language table: TAB-separated lines of 14 cells (key, then one text per language
// in LanguageType order). Lines break at CR LF, a lone CR or a lone LF; cells are kept
// exactly as written, empty ones included. There is no header and no comment syntax.
#pragma once

#include <string>
#include <vector>

namespace scr {

using LocalizeRows = std::vector<std::vector<std::string>>;

// Splits the table into lines and cells. Every line takes part, whatever its length;
// `onBadLine` gets the first cell of each line whose cell count is not 14.
template <class OnBadLine>
LocalizeRows ParseLocalizeTable(const std::string& text, OnBadLine onBadLine);

std::vector<std::string> SplitLines(const std::string& text);
std::vector<std::string> SplitCells(const std::string& line);

template <class OnBadLine>
LocalizeRows ParseLocalizeTable(const std::string& text, OnBadLine onBadLine) {
    LocalizeRows rows;
    for (const std::string& line : SplitLines(text)) {
        rows.push_back(SplitCells(line));
        if (rows.back().size() != 14) onBadLine(rows.back().front());
    }
    return rows;
}

}  // namespace scr
