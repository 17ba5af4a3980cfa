// The language table: TAB-separated lines of 14 cells (key, then one text per language
// in LanguageType order). Lines break at CR LF, a lone CR or a lone LF; cells are kept
// exactly as written, empty ones included. There is no header and no comment syntax.
// A UTF-8 byte-order mark at the very start (editors on some systems add one) is not
// part of the first key.
#pragma once

#include <string>
#include <vector>

namespace scr {

using LocalizeRows = std::vector<std::vector<std::string>>;

// Splits the table into lines and cells. Every line takes part, whatever its length;
// `onBadLine(lineNumber, cells)` hears of each line whose cell count is not 14 (lines
// count from 1).
template <class OnBadLine>
LocalizeRows ParseLocalizeTable(const std::string& text, OnBadLine onBadLine);

std::vector<std::string> SplitLines(const std::string& text);
std::string StripByteOrderMark(const std::string& text);
std::vector<std::string> SplitCells(const std::string& line);

template <class OnBadLine>
LocalizeRows ParseLocalizeTable(const std::string& text, OnBadLine onBadLine) {
    LocalizeRows rows;
    size_t number = 0;
    for (const std::string& line : SplitLines(StripByteOrderMark(text))) {
        rows.push_back(SplitCells(line));
        ++number;
        if (rows.back().size() != 14) onBadLine(number, rows.back());
    }
    return rows;
}

}  // namespace scr
