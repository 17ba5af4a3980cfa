/*
 * Checks how a language is chosen at start-up, how labels follow it and what is logged for a
 * faulty table. The fixture gives a LocalizeManager a two-row table in memory whose cells carry
 * their own language code, so a text such as "de:level" shows which column was read. Most tests go
 * through SetupLanguage, which makes the manager ready and stores the choice in PlayerPrefs. The
 * table fault tests call BuildLanguageData and SetCurrentLanguage directly and compare the exact
 * log lines.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TextAsset.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/system/SystemLanguage.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "localization/LanguageSetup.h"
#include "localization/LocalizeManager.h"
#include "localization/TextLocalize.h"
#include "support/TempDir.h"

using namespace scr;

namespace {
// key, then the language's own name as text: "en:level", "vi:level", ...
std::string Row(const std::string& key) {
    // Index 0 is blank because column 0 holds the key; the other positions match the LanguageType
    // values, so "vi" at 2 is what a stored 2 selects.
    static const char* codes[] = {"", "en", "vi", "fr", "ja", "ko", "zh", "nl", "de", "it", "pt", "ru", "es", "id"};
    std::string s = key;
    // Adds 13 cells to the key, which makes the 14 a complete row needs.
    for (int i = 1; i < 14; ++i) s += std::string("\t") + codes[i] + ":" + key;
    return s;
}

class LocalizeTest : public ::testing::Test {
protected:
    // The data directory is moved to the temporary one before DeleteAll, so the wipe can't reach a
    // real store.
    void SetUp() override {
        eng::Engine::Get().Reset();
        eng::PlayerPrefs::SetDataDirectory(dir.path);
        eng::PlayerPrefs::DeleteAll();
        auto* go = eng::GameObject::Create("localize");
        manager = go->AddComponent<LocalizeManager>();
        manager->textAsset = std::make_shared<eng::TextAsset>();
        manager->textAsset->text = Row("level") + "\r\n" + Row("hint");
    }
    // The language override is global to the process, so it is lifted here; otherwise the next
    // test would inherit this one's device language.
    void TearDown() override {
        eng::SetSystemLanguageOverride(eng::SystemLanguage::Unknown);
        eng::Engine::Get().Reset();
        eng::PlayerPrefs::Close();
        eng::PlayerPrefs::SetDataDirectory("");
    }
    // The object stays inactive until the key is set, so TextLocalize wakes up with its key and
    // with the scene text already in place.
    eng::Text* Label(const std::string& key, const std::string& sceneText) {
        auto* go = eng::GameObject::Create("label");
        go->SetActive(false);
        auto* text = go->AddComponent<eng::Text>();
        text->SetText(sceneText);
        go->AddComponent<TextLocalize>()->key = key;
        go->SetActive(true);
        return text;
    }
    TempDir dir;
    LocalizeManager* manager = nullptr;
};
}  // namespace

TEST_F(LocalizeTest, StartUpChoiceFromDeviceOrStoredValue) {
    struct Case {
        eng::SystemLanguage device;
        std::optional<int> stored;
        LanguageType expected;
    };
    // A stored 2 beats the English device. Only the plain Chinese value leads to the Chinese
    // column; the simplified and traditional ones fall back to English, as does Polish, which has
    // no column.
    const Case cases[] = {
        {eng::SystemLanguage::German, std::nullopt, LanguageType::GERMAN},
        {eng::SystemLanguage::English, 2, LanguageType::VIETNAMESE},
        {eng::SystemLanguage::ChineseSimplified, std::nullopt, LanguageType::ENGLISH},
        {eng::SystemLanguage::ChineseTraditional, std::nullopt, LanguageType::ENGLISH},
        {eng::SystemLanguage::Chinese, std::nullopt, LanguageType::CHINESE},
        {eng::SystemLanguage::Polish, std::nullopt, LanguageType::ENGLISH},
        // Out of range (and UNKNOWN, which has no column): the device's language instead.
        {eng::SystemLanguage::French, 14, LanguageType::FRENCH},
        {eng::SystemLanguage::French, 0, LanguageType::FRENCH},
    };
    for (const Case& c : cases) {
        // Each case needs an empty store and a new manager, so the fixture's own pair is called
        // here. The framework calls both once more around the whole test, so they must bear being
        // repeated.
        SetUp();
        eng::SetSystemLanguageOverride(c.device);
        if (c.stored) eng::PlayerPrefs::SetInt("language", *c.stored);
        eng::LogCapture log;
        SetupLanguage(*manager);
        EXPECT_EQ(manager->CurrentLanguage(), c.expected) << static_cast<int>(c.device);
        // The choice is written back even when it came from the device: a stored 14 on a French
        // device is replaced by FRENCH.
        EXPECT_EQ(eng::PlayerPrefs::GetInt("language", -1), static_cast<int>(c.expected));
        EXPECT_TRUE(manager->IsReady());
        TearDown();
    }
}

TEST_F(LocalizeTest, GermanDeviceUsesTheGermanColumn) {
    eng::SetSystemLanguageOverride(eng::SystemLanguage::German);
    SetupLanguage(*manager);
    EXPECT_EQ(manager->GetText("level").value_or(""), "de:level");
    EXPECT_FALSE(manager->GetText("missing").has_value());
}

TEST_F(LocalizeTest, LabelsFollowSwitchesInCreationOrderAndKeepTextForMissingKeys) {
    eng::Text* early = Label("level", "Level");  // before the manager is ready
    EXPECT_EQ(early->text(), "Level");
    auto font = eng::Font::Default();
    // Only Japanese gets a font here, so the font check further down can tell a language with an
    // entry from the label's starting state.
    manager->languageFont = {{font, LanguageType::JAPANESE}};
    eng::SetSystemLanguageOverride(eng::SystemLanguage::English);
    SetupLanguage(*manager);
    EXPECT_EQ(early->text(), "en:level");

    eng::Text* late = Label("hint", "Hint");  // updated at creation once ready
    EXPECT_EQ(late->text(), "en:hint");
    eng::Text* missing = Label("nope", "scene text");
    EXPECT_EQ(missing->text(), "scene text");

    // Every live label is refreshed, whether it was created before or after the manager became
    // ready.
    manager->SetCurrentLanguage(LanguageType::JAPANESE);
    EXPECT_EQ(early->text(), "ja:level");
    EXPECT_EQ(late->text(), "ja:hint");
    EXPECT_EQ(missing->text(), "scene text");
    EXPECT_EQ(missing->font(), font);  // the language's font applies even without a text
    // ... and so do its line-breaking rules.
    EXPECT_EQ(early->language, "ja");
    EXPECT_EQ(missing->language, "ja");
    manager->SetCurrentLanguage(LanguageType::KOREAN);
    EXPECT_EQ(late->language, "ko");
}

TEST_F(LocalizeTest, SwitchingToTheCurrentLanguageRefreshesNothingAndPostFixAppends) {
    eng::SetSystemLanguageOverride(eng::SystemLanguage::English);
    SetupLanguage(*manager);
    eng::Text* caption = Label("level", "Level");
    auto* loc = caption->gameObject()->GetComponent<TextLocalize>();
    // The postfix shows at once, without a language switch.
    loc->SetPostFix(" 12");
    EXPECT_EQ(caption->text(), "en:level 12");

    // This text serves as a marker: a refresh would turn it back into "en:level 12".
    caption->SetText("changed by hand");
    manager->SetCurrentLanguage(LanguageType::ENGLISH);
    EXPECT_EQ(caption->text(), "changed by hand");

    eng::Text* plain = Label("nope", "Plain");
    // The postfix is tied to a found text; for a missing key the scene text stays as it is,
    // without " 12".
    plain->gameObject()->GetComponent<TextLocalize>()->SetPostFix(" 12");
    EXPECT_EQ(plain->text(), "Plain");
}

TEST_F(LocalizeTest, DestroyedLabelsLeaveTheListAndBadLinesAreLogged) {
    manager->textAsset->text = Row("level") + "\nbroken\tline";
    eng::LogCapture log;
    eng::SetSystemLanguageOverride(eng::SystemLanguage::English);
    SetupLanguage(*manager);
    EXPECT_TRUE(log.Contains("broken"));
    // The live count is shared by all labels, so the test compares it with its own starting value
    // and not with zero.
    const size_t before = TextLocalize::LiveCount();
    eng::Text* t = Label("level", "x");
    EXPECT_EQ(TextLocalize::LiveCount(), before + 1);
    eng::Destroy(t->gameObject());
    // A frame runs between Destroy and the count, so the destruction has been carried out by then.
    eng::Engine::Get().Step(0.016f);
    EXPECT_EQ(TextLocalize::LiveCount(), before);
    manager->SetCurrentLanguage(LanguageType::FRENCH);  // no dangling label touched
    // The two-cell row is dropped from the lookup and not just reported.
    EXPECT_EQ(manager->GetText("broken"), std::nullopt);
}

TEST_F(LocalizeTest, TableFaultsNameFileAndLineAndStopRepeating) {
    manager->textAsset->path = "content/localization/language_table.tsv";
    std::string text = "\xEF\xBB\xBF" + Row("level") + "\n" + "level2\tonly two\n" + Row("hint");
    for (int i = 0; i < 50; ++i) text += "\ngarbage" + std::to_string(i);
    manager->textAsset->text = text;
    eng::LogCapture cap;
    manager->BuildLanguageData();
    manager->SetCurrentLanguage(LanguageType::ENGLISH);
    // The byte-order mark is not part of the first key.
    EXPECT_EQ(manager->GetText("level"), "en:level");
    EXPECT_EQ(manager->GetText("hint"), "en:hint");
    // 1 + 50 = 51 faults: the first 20 are logged one by one and a closing line covers the other
    // 31, which makes 21 errors.
    ASSERT_EQ(cap.Count(eng::LogLevel::Error), 21);
    EXPECT_EQ(cap.lines()[0].text,
              "language table content/localization/language_table.tsv, line 2: \"level2\" has 2 cells, expected 14");
    EXPECT_EQ(cap.lines()[1].text,
              "language table content/localization/language_table.tsv, line 4: \"garbage0\" has 1 cell, expected 14");
    EXPECT_EQ(cap.lines()[20].text,
              "language table content/localization/language_table.tsv: 31 more lines without 14 cells");
}

// A merge that keeps both sides of a changed row leaves its key twice and no conflict; the
// table must say which line is shown.
TEST_F(LocalizeTest, ARepeatedKeyIsNamedWithBothLinesAndTheFirstIsShown) {
    manager->textAsset->path = "content/localization/language_table.tsv";
    std::string second = Row("hint");
    // Changes the English cell only, so the text returned for "hint" tells which of the two rows
    // won.
    second.replace(second.find("en:hint"), 7, "en:newer");
    manager->textAsset->text = Row("hint") + "\n" + Row("level") + "\n" + second;
    eng::LogCapture cap;
    manager->BuildLanguageData();
    manager->SetCurrentLanguage(LanguageType::ENGLISH);
    EXPECT_EQ(manager->GetText("hint"), "en:hint");
    ASSERT_EQ(cap.Count(eng::LogLevel::Error), 1);
    EXPECT_EQ(cap.lines()[0].text,
              "language table content/localization/language_table.tsv, line 3: key \"hint\" is already on line 1; "
              "line 1's texts are used");
}

TEST_F(LocalizeTest, RepeatedKeysShareTheCapOfLoggedLines) {
    manager->textAsset->path = "t.tsv";
    std::string text = Row("hint");
    for (int i = 0; i < 29; ++i) text += "\n" + Row("hint");
    text += "\nshort";
    manager->textAsset->text = text;
    eng::LogCapture cap;
    manager->BuildLanguageData();
    // 29 repeats and one short line make 30 faults. The short line comes first in the log although
    // it is last in the table, then 19 repeats fill the 20 places, and the closing line counts the
    // 10 left over.
    ASSERT_EQ(cap.Count(eng::LogLevel::Error), 21);
    EXPECT_EQ(cap.lines()[0].text, "language table t.tsv, line 31: \"short\" has 1 cell, expected 14");
    EXPECT_EQ(cap.lines()[20].text,
              "language table t.tsv: 10 more faulty lines (0 without 14 cells, 10 with a key already used)");
}
