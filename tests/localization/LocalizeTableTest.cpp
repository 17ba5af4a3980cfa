/*
 * Checks ParseLocalizeTable on small texts built in memory, then holds the shipped table to
 * stricter rules than the parser does. The parser hands back every line as a row and reports those
 * without 14 cells through a callback. For the shipped file that report must stay empty, and the
 * keys and translations are checked on top.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/core/Log.h"
#include "localization/LanguageType.h"
#include "localization/LocalizeTable.h"

using namespace scr;

namespace {
// The count includes the key: Line("short", 3) gives "short", "short1" and "short2", and a full
// row ends in the key followed by 13.
std::string Line(const std::string& key, int cells = 14) {
    std::string s = key;
    for (int i = 1; i < cells; ++i) s += "\t" + key + std::to_string(i);
    return s;
}
}  // namespace

TEST(LocalizeTable, ThreeLineBreaksAndEmptyCellsAreKept) {
    // The pair \r\n must count as one break, or a fifth row would appear. The last line is a key
    // and 13 tabs, hence 13 empty cells.
    const std::string text = Line("a") + "\r\n" + Line("b") + "\r" + Line("c") + "\n" + "d\t\t\t\t\t\t\t\t\t\t\t\t\t";
    std::vector<std::string> bad;
    auto rows =
        ParseLocalizeTable(text, [&](size_t, const std::vector<std::string>& cells) { bad.push_back(cells.front()); });
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], "a");
    EXPECT_EQ(rows[1][0], "b");
    EXPECT_EQ(rows[2][0], "c");
    EXPECT_EQ(rows[2][13], "c13");
    EXPECT_EQ(rows[3].size(), 14u);
    EXPECT_EQ(rows[3][5], "");
    EXPECT_TRUE(bad.empty());
}

TEST(LocalizeTable, LinesOfOtherLengthsAreReportedByTheirFirstCellAndKept) {
    const std::string text = Line("short", 3) + "\n" + Line("ok") + "\n" + Line("long", 15) + "\n";
    std::vector<std::string> bad;
    auto rows =
        ParseLocalizeTable(text, [&](size_t, const std::vector<std::string>& cells) { bad.push_back(cells.front()); });
    // The trailing break makes an empty last line of one cell.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(bad, (std::vector<std::string>{"short", "long", ""}));
    EXPECT_EQ(rows[0].size(), 3u);
    EXPECT_EQ(rows[2].size(), 15u);
}

TEST(LocalizeTable, ShippedTableHasFourteenCellsEverywhereUniqueKeysAndNoEnglishLeftovers) {
    // Binary mode hands the parser the line breaks exactly as they are in the file.
    std::ifstream in(std::string(SCRUBLA_SOURCE_DIR) + "/content/localization/language_table.tsv", std::ios::binary);
    ASSERT_TRUE(in);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> bad;
    auto rows =
        ParseLocalizeTable(text, [&](size_t, const std::vector<std::string>& cells) { bad.push_back(cells.front()); });
    // The message is evaluated only on failure, so front() is not called on an empty list. A line
    // break at the very end of the file would fail here too, as an extra line of one cell.
    EXPECT_TRUE(bad.empty()) << bad.front();
    std::set<std::string> keys;
    for (const auto& r : rows) {
        EXPECT_TRUE(keys.insert(r[0]).second) << "duplicate key " << r[0];
        for (size_t c = 1; c < r.size(); ++c) EXPECT_FALSE(r[c].empty()) << r[0] << " column " << c;
    }
    for (const char* k : {"level", "time_for_scrubla", "noti", "settings", "sound", "music", "vibrate"})
        EXPECT_TRUE(keys.count(k)) << k;
    // Languages that do not share English words must not show the English text.
    for (const auto& r : rows) {
        // "ok" may read the same in every language, so it is exempt.
        if (r[0] == "ok") continue;
        // The enum values double as column numbers; column 1 is English.
        for (int lang : {static_cast<int>(LanguageType::JAPANESE), static_cast<int>(LanguageType::KOREAN),
                         static_cast<int>(LanguageType::CHINESE), static_cast<int>(LanguageType::RUSSIAN)})
            EXPECT_NE(r[static_cast<size_t>(lang)], r[1]) << r[0];
    }
}
