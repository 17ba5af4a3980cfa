/*
 * Loads the dialogs as they ship and checks that their data agrees with the code. The fixture
 * registers the component types that the dialog files name, then each test instantiates templates
 * and inspects the objects without showing them. Buttons are checked through the calls stored in
 * their click events, not by pressing them, and labels through their keys in the language table.
 */
#include <memory>
#include <set>

#include "SceneUtilityFixture.h"
#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/TextAsset.h"
#include "engine/ui/Ui.h"
#include "localization/LocalizationRegistration.h"
#include "localization/LocalizeTable.h"
#include "localization/TextLocalize.h"
#include "screens/ButtonClickEvent.h"
#include "screens/DialogRegistration.h"
#include "screens/LanguageController.h"
#include "screens/RatingController.h"
#include "screens/SettingsManager.h"

using namespace eng;
using namespace scr;

namespace {

class ShippedDialogs : public SceneUtilityTest {
protected:
    void SetUp() override {
        // The base fixture goes first, and all registration must be done before Load() builds a
        // template.
        SceneUtilityTest::SetUp();
        Assets::SetContentDir(SCRUBLA_BUILD_DIR "/content");
        ui::Init();
        RegisterLocalizationComponents();
        RegisterSettingsComponents();
        RegisterDialogComponents();
    }
    GameObject* Load(const std::string& file) {
        auto tpl = Assets::Load<Template>(file);
        return tpl ? tpl->Instantiate() : nullptr;
    }
};

}  // namespace

// Every shipped dialog builds without a word in the log, every button calls an operation
// that exists on its target, and every label's key is in the language table.
TEST_F(ShippedDialogs, BuildCleanlyWithBoundButtonsAndKnownKeys) {
    auto table = TextAsset::Load(Assets::Resolve("localization/language_table.tsv"));
    ASSERT_TRUE(table);
    std::set<std::string> keys;
    // The callback for rows the parser reports is empty, as only the keys in the first column
    // matter here.
    for (const auto& row : ParseLocalizeTable(table->text, [](size_t, const std::vector<std::string>&) {}))
        if (!row.empty()) keys.insert(row[0]);

    const char* files[] = {"ui/dialogs/rating_answers.json", "ui/dialogs/rating_stars.json", "ui/dialogs/quit.json",
                           "ui/dialogs/warning.json", "ui/dialogs/language.json"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // Starts before the load, so that messages from parsing and building count as well as
        // later ones.
        LogCapture cap;
        GameObject* root = Load(file);
        ASSERT_NE(root, nullptr);
        EXPECT_FALSE(root->activeSelf());  // dialogs wait to be shown
        auto* dialog = root->GetComponent<Dialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->canvasGroup && dialog->bgImage);

        // The argument true includes inactive objects. The root is inactive, so without it the
        // search could come back empty.
        auto buttons = root->GetComponentsInChildren<Button>(true);
        EXPECT_FALSE(buttons.empty());
        for (Button* b : buttons) {
            eng::SceneEvent* ev = ClickEventOf(*b);
            ASSERT_NE(ev, nullptr);
            ASSERT_FALSE(ev->empty()) << b->gameObject()->name();
            // Each call must aim at the dialog's own root and name an operation in the registry; a
            // misspelt name in the JSON is caught here.
            for (const eng::SceneEventCall& c : ev->calls) {
                EXPECT_EQ(c.target.get(), root) << b->gameObject()->name();
                EXPECT_TRUE(eng::SceneEventRegistry::IsKnown(c.operation)) << c.operation;
            }
        }
        for (TextLocalize* label : root->GetComponentsInChildren<TextLocalize>(true))
            EXPECT_TRUE(keys.count(label->key)) << label->key;
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(cap.lines().empty()) << cap.lines().front().text;
    }
}

// Entry i of the language dialog offers language i + 1 and its button chooses entry i.
TEST_F(ShippedDialogs, LanguageDialogOffersAllThirteenInTableOrder) {
    GameObject* root = Load("ui/dialogs/language.json");
    ASSERT_NE(root, nullptr);
    auto* dialog = root->GetComponent<LanguageController>();
    // Stops the test on a wrong count, because the loop below indexes the list directly.
    ASSERT_EQ(dialog->selections.size(), 13u);
    for (int i = 0; i < 13; ++i) {
        LanguageSelection* s = dialog->selections[i].get();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(static_cast<int>(s->language), i + 1);
        eng::SceneEvent* ev = ClickEventOf(*s->gameObject()->GetComponent<Button>());
        ASSERT_EQ(ev->calls.size(), 1u);
        EXPECT_EQ(ev->calls[0].operation, "LanguageController.SelectLanguage");
        // The argument is the entry's index, not its language: entry 0 offers language 1 but
        // passes 0.
        EXPECT_EQ(ev->calls[0].intArgument, i);
    }
}

TEST_F(ShippedDialogs, StarFormHasFiveStarsEachChoosingItsCount) {
    GameObject* root = Load("ui/dialogs/rating_stars.json");
    ASSERT_NE(root, nullptr);
    auto* dialog = root->GetComponent<RatingController>();
    EXPECT_TRUE(dialog->isStarRate);
    ASSERT_EQ(dialog->starImages.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        auto* b = dialog->starImages[i]->gameObject()->GetComponent<Button>();
        ASSERT_NE(b, nullptr);
        // Stars pass a count from 1 to 5, so the first image, index 0, passes 1. at(0) throws if a
        // star has no call.
        EXPECT_EQ(ClickEventOf(*b)->calls.at(0).intArgument, i + 1);
    }
    // The form with two answers uses the same controller, and this flag tells them apart.
    EXPECT_FALSE(Load("ui/dialogs/rating_answers.json")->GetComponent<RatingController>()->isStarRate);
}
