/*
 * Runs the warning, quit, rating and language dialogs from small templates built in code and
 * checks their fades, answers and stored results. Make puts a dialog under a canvas with one
 * button bound to a chosen operation; a test then calls Show, steps time, and answers through a
 * tap or a direct call. A dialog takes input only once its fade in has ended, so tests that tap
 * must run past that point first. The fixture gives every test a fresh player at level 4, its own
 * preferences folder and a recorder in place of the link opener.
 */
#include <memory>

#include "SceneUtilityFixture.h"
#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/TextAsset.h"
#include "engine/gfx/Graphics.h"
#include "engine/persist/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Ui.h"
#include "localization/LocalizeManager.h"
#include "player/UserData.h"
#include "screens/DialogRegistration.h"
#include "screens/LanguageController.h"
#include "screens/QuitGameController.h"
#include "screens/RatingController.h"
#include "screens/WarningController.h"
#include "shared/GameContext.h"
#include "support/RecordedEvents.h"
#include "support/TempDir.h"

using namespace eng;
using namespace scr;

namespace {

// A dialog as the shipped templates lay it out: the dim background, the panel, and one
// 200 x 200 button at the canvas corner bound to `onClick`.
std::string DialogDoc(const std::string& type, const std::string& extraFields, const std::string& onClick,
                      const std::string& moreChildren = "") {
    // The pieces are spliced in as raw JSON: extraFields follows the bgImage field and
    // moreChildren follows the Button object, so each must be empty or begin with a comma. The
    // dialog starts inactive, which is what lets Show be seen to open it.
    return R"({"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"},
      {"type": "CanvasScaler", "referenceResolution": [1080, 1920]}],
      "children": [{"name": "Dialog", "active": false,
        "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                       {"type": ")" +
           type + R"(", "canvasGroup": "Canvas/Dialog/Panel", "bgImage": "Canvas/Dialog/Background")" + extraFields +
           R"(}],
        "children": [
          {"name": "Background", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                                {"type": "Image", "color": [0, 0, 0, 0]}]},
          {"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                           {"type": "CanvasGroup"}],
           "children": [{"name": "Button", "components": [
               {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 200]},
               {"type": "Image"},
               {"type": "Button", "onClick": [{"target": "Canvas/Dialog", "operation": ")" +
           onClick + R"("}]}]})" + moreChildren + R"(]}]}]})";
}

class DialogTest : public SceneUtilityTest {
protected:
    void SetUp() override {
        SceneUtilityTest::SetUp();
        ui::Init();
        // The dialog types must be registered before a template that names them is instantiated.
        RegisterDialogComponents();
        Assets::SetContentDir(SCRUBLA_BUILD_DIR "/content");
        Graphics::SetScreenSize(1080, 1920);
        // The folder is set before anything is deleted, so DeleteAll works on the temporary
        // preferences and not on those of another location.
        PlayerPrefs::SetDataDirectory(dir.path);
        PlayerPrefs::DeleteAll();
        GameContext::Active().Get<PlayerRecord>().current = std::make_unique<UserData>();
        UserData::current()->level = 4;
        RatingController::Links().googlePlayLink = "https://store.test/store/apps/details?id=org.scrubla.test";
        // Links are collected instead of opened. The function holds a pointer to this fixture, so
        // TearDown has to clear it before the fixture goes away.
        RatingController::Links().openLink = [this](const std::string& link) { opened.push_back(link); };
    }
    void TearDown() override {
        RatingController::Links().openLink = nullptr;
        RatingController::Links().googlePlayLink.clear();
        SceneUtilityTest::TearDown();
        // The store is closed while the temporary folder still exists; dir, being a member, is
        // removed after TearDown has finished.
        PlayerPrefs::Close();
        PlayerPrefs::SetDataDirectory("");
    }
    template <class T>
    T* Make(const std::string& type, const std::string& onClick, const std::string& extra = "",
            const std::string& moreChildren = "") {
        GameObject* canvas = Instantiate(DialogDoc(type, extra, onClick, moreChildren));
        // Tests assert on the result, so a template that fails to load ends the test there instead
        // of crashing on a null canvas.
        if (!canvas) return nullptr;
        return canvas->transform().Find("Dialog")->gameObject()->GetComponent<T>();
    }
    static CanvasGroup* Panel(Dialog* d) { return d->canvasGroup.get(); }
    static float BackgroundAlpha(Dialog* d) { return d->bgImage->color().a; }
    // (100, 100) is the middle of the 200 x 200 corner button. The press goes through the event
    // system, so a panel that does not block raycasts lets it pass without reaching the button.
    void Tap() {
        auto& es = EventSystem::Get();
        es.Process({PointerEventType::Down, -1, Vec2(100, 100), Vec2(0)});
        es.Process({PointerEventType::Up, -1, Vec2(100, 100), Vec2(0)});
    }
    TempDir dir;
    std::vector<std::string> opened;
};

}  // namespace

TEST_F(DialogTest, ShowFadesInWithoutInputAndCloseVanishesAtOnceButStaysOpenForTheFade) {
    auto* d = Make<WarningController>("WarningController", "CloseButtonPress");
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->IsOpen());

    d->Show();
    EXPECT_TRUE(d->IsOpen());
    EXPECT_FALSE(Panel(d)->blocksRaycasts);
    EXPECT_FLOAT_EQ(Panel(d)->alpha(), 0);
    // The steps are exact binary fractions. The panel is checked part way at 0.125 s, the
    // background at 0.15625 s and the finished panel at 0.21875 s.
    Run(0.125f);
    EXPECT_GT(Panel(d)->alpha(), 0.1f);
    EXPECT_LT(Panel(d)->alpha(), 1);
    EXPECT_FALSE(Panel(d)->blocksRaycasts);
    Run(0.03125f);  // the background has reached its dim
    EXPECT_NEAR(BackgroundAlpha(d), 30.0f / 255, 1e-4);
    Run(0.0625f);
    EXPECT_FLOAT_EQ(Panel(d)->alpha(), 1);
    EXPECT_TRUE(Panel(d)->blocksRaycasts);

    d->CloseButtonPress();
    EXPECT_FLOAT_EQ(Panel(d)->alpha(), 0);
    EXPECT_FALSE(Panel(d)->blocksRaycasts);
    // The panel is gone at once, but the background needs its fade. At 0.1875 s it has reached
    // zero while the dialog is still open; by 0.21875 s the dialog has closed.
    Run(0.1875f);
    EXPECT_TRUE(d->IsOpen());  // still counts as open while the close fade runs
    EXPECT_FLOAT_EQ(BackgroundAlpha(d), 0);
    Run(0.03125f);
    EXPECT_FALSE(d->IsOpen());
}

TEST_F(DialogTest, ShownAgainDuringItsCloseFadeItStaysOpen) {
    auto* d = Make<QuitGameController>("QuitGameController", "NoButtonPress");
    ASSERT_NE(d, nullptr);
    d->Show();
    Run(0.25f);
    d->NoButtonPress();
    Run(0.1f);
    // Shown 0.1 s into the close, when the dialog still counts as open. The end of the old fade
    // must not close it again, so the run that follows is longer than either fade.
    d->Show();
    Run(0.5f);
    EXPECT_TRUE(d->IsOpen());
    EXPECT_FLOAT_EQ(Panel(d)->alpha(), 1);
    EXPECT_TRUE(Panel(d)->blocksRaycasts);
    EXPECT_NEAR(BackgroundAlpha(d), 30.0f / 255, 1e-4);
}

TEST_F(DialogTest, AButtonPressedDuringTheFadeInDoesNothing) {
    auto* d = Make<QuitGameController>("QuitGameController", "NoButtonPress");
    ASSERT_NE(d, nullptr);
    d->Show();
    Run(0.125f);
    Tap();
    // Waiting past the fade in shows that the early tap was lost and not saved for later. The
    // second tap, at the same point, then closes the dialog.
    Run(0.25f);
    EXPECT_TRUE(d->IsOpen());
    Tap();
    Run(0.25f);
    EXPECT_FALSE(d->IsOpen());
}

TEST_F(DialogTest, QuitYesEndsTheRunThroughTheNormalQuit) {
    auto* d = Make<QuitGameController>("QuitGameController", "YesButtonPress");
    ASSERT_NE(d, nullptr);
    d->Show();
    Run(0.25f);
    EXPECT_FALSE(Engine::Get().quitRequested());
    Tap();
    // Checked without running a frame, so the request must be made within the tap itself.
    EXPECT_TRUE(Engine::Get().quitRequested());
}

TEST_F(DialogTest, RatingAnswersAndStars) {
    struct Case {
        const char* name;
        bool stars;
        int pick;  // 0: no star touched
        const char* press;
        bool rated;
    };
    // Four or five stars count as a rating and open the store; three or fewer do not. Submitting
    // without touching a star counts as five.
    const Case cases[] = {
        {"yes", false, 0, "Yes", true},
        {"no", false, 0, "No", false},
        {"close", false, 0, "CloseButtonPress", false},
        {"stars untouched", true, 0, "Submit", true},
        {"four stars", true, 4, "Submit", true},
        {"three stars", true, 3, "Submit", false},
        {"one star", true, 1, "Submit", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the scene, the recorded events, the opened links and the
        // rated mark are all reset by hand before each.
        Engine::Get().Reset();
        RecordedEvents events;
        opened.clear();
        UserData::current()->rated = false;
        const std::string stars = R"(,
          "starImages": ["Canvas/Dialog/Panel/S0", "Canvas/Dialog/Panel/S1", "Canvas/Dialog/Panel/S2", "Canvas/Dialog/Panel/S3", "Canvas/Dialog/Panel/S4"],
          "imageStarNormal": "art/ui/dialogs/star_off.png", "imageStarSelected": "art/ui/dialogs/star_on.png")";
        std::string starObjects;
        for (int i = 0; i < 5; ++i)
            starObjects += R"(, {"name": "S)" + std::to_string(i) +
                           R"(", "components": [{"type": "RectTransform"}, {"type": "Image"}]})";
        // The operation is given with its component name in front, while other tests bind the bare
        // name.
        auto* d = Make<RatingController>("RatingController", std::string("RatingController.") + c.press,
                                         c.stars ? std::string(R"(, "isStarRate": true)") + stars : "",
                                         c.stars ? starObjects : "");
        ASSERT_NE(d, nullptr);
        d->Show();
        if (c.stars) {
            EXPECT_EQ(d->score(), 5);
            for (auto& s : d->starImages) EXPECT_EQ(s->sprite(), d->imageStarSelected);
        }
        if (c.pick) {
            d->SelectStar(c.pick);
            // SelectStar counts from 1 and the images from 0: a pick of 4 lights S0 to S3 and
            // leaves S4 normal.
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(d->starImages[i]->sprite(), i < c.pick ? d->imageStarSelected : d->imageStarNormal) << i;
        }
        Run(0.25f);
        Tap();
        EXPECT_EQ(UserData::current()->rated, c.rated);
        EXPECT_EQ(opened.size(), c.rated ? 1u : 0u);
        if (c.rated) {
            EXPECT_EQ(opened[0], RatingController::Links().googlePlayLink);
        }
        Run(0.25f);
        EXPECT_FALSE(d->IsOpen());
        // Only the stars are sent, with the level just won (the player's level is 4).
        EXPECT_EQ(events.Of("rate", {"star", "level"}),
                  c.stars ? std::vector<std::string>{std::to_string(c.pick ? c.pick : 5) + " 3"}
                          : std::vector<std::string>{});
    }
}

TEST_F(DialogTest, RatingWithoutAStorePageHidesItsStoreAnswerAndStillMarksThePlayer) {
    // The dialog's one button doubles as its store button, so its active flag shows whether that
    // answer is offered.
    auto* d = Make<RatingController>("RatingController", "Yes", R"(, "storeButton": "Canvas/Dialog/Panel/Button")");
    ASSERT_NE(d, nullptr);
    d->Show();
    EXPECT_TRUE(d->storeButton->activeSelf());
    EXPECT_TRUE(d->CanTakeRating());
    d->Close();
    Run(0.3f);
    // Cleared after the dialog was built and closed, so the second Show must look at the link
    // again and not rely on what it found the first time.
    RatingController::Links().googlePlayLink.clear();
    d->Show();
    EXPECT_FALSE(d->storeButton->activeSelf());
    EXPECT_FALSE(d->CanTakeRating());
    d->isStarRate = true;  // stars still report the rating
    EXPECT_TRUE(d->CanTakeRating());
    LogCapture cap;
    // Called directly because the button is hidden. The player is still marked as rated, no link
    // is opened, and the log says why.
    d->Yes();
    EXPECT_TRUE(UserData::current()->rated);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(cap.Contains("no store page is configured"));
}

TEST_F(DialogTest, LanguageChoiceHighlightsOneEntryStoresItAndSwitchesAtOnce) {
    auto* go = GameObject::Create("Localize");
    auto* manager = go->AddComponent<LocalizeManager>();
    manager->textAsset = std::make_shared<TextAsset>();
    // One row: the key, then one text for each language, separated by tabs. German is the eighth
    // text, and the "!" sets it apart from the "Hallo" just before it, so reading the wrong
    // neighbouring column would fail the test.
    manager->textAsset->text = "hi\tHello\tXin chào\tBonjour\tja\tko\tzh\tHallo\tHallo!\tit\tpt\tru\tes\tid";
    manager->BuildLanguageData();
    manager->SetReady(true);
    // Set before the dialog exists, so that Show has a language other than the first entry to
    // find.
    manager->SetCurrentLanguage(LanguageType::FRENCH);

    std::string entries, refs;
    const char* names[] = {"ENGLISH", "FRENCH", "GERMAN"};
    for (int i = 0; i < 3; ++i) {
        entries += R"(, {"name": "E)" + std::to_string(i) +
                   R"(", "components": [{"type": "RectTransform"}, {"type": "Image"},
                     {"type": "LanguageSelection", "language": ")" +
                   names[i] + R"("}]})";
        // Builds the quoted paths of the entries with a comma before all but the first, to go
        // inside the brackets of "selections".
        refs += std::string(i ? ", " : "") + "\"Canvas/Dialog/Panel/E" + std::to_string(i) + "\"";
    }
    auto* d = Make<LanguageController>("LanguageController", "Close", R"(, "selections": [)" + refs + "]", entries);
    ASSERT_NE(d, nullptr);
    // Lists the indices of all entries in the selected colour, so that two lit at once fail as
    // surely as none.
    auto lit = [&] {
        std::vector<int> on;
        for (int i = 0; i < 3; ++i)
            if (d->selections[i]->gameObject()->GetComponent<Image>()->color() == LanguageSelection::kSelectedColor)
                on.push_back(i);
        return on;
    };
    // Entry 2 is lit although the language is French. Show must clear it and light entry 1, going
    // by the manager and not by the colours it finds.
    d->selections[2]->Select();  // left lit by an earlier visit
    d->Show();
    EXPECT_EQ(lit(), std::vector<int>{1});
    EXPECT_EQ(d->current(), d->selections[1].get());

    // The argument is an index into selections, not a language number: 2 picks the German entry,
    // and 8 is what gets stored for it.
    d->SelectLanguage(2);
    EXPECT_EQ(lit(), std::vector<int>{2});
    EXPECT_EQ(manager->CurrentLanguage(), LanguageType::GERMAN);
    EXPECT_EQ(manager->GetText("hi").value_or(""), "Hallo!");
    EXPECT_EQ(PlayerPrefs::GetInt("language"), 8);
    EXPECT_TRUE(d->IsOpen());

    d->SelectLanguage(2);  // the language in use again: still one entry lit
    EXPECT_EQ(lit(), std::vector<int>{2});
    EXPECT_EQ(PlayerPrefs::GetInt("language"), 8);

    LogCapture cap;
    // One past the last entry and one before the first. Each gives a warning, and the lit entry
    // and the language stay as they were.
    d->SelectLanguage(3);
    d->SelectLanguage(-1);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 2);
    EXPECT_EQ(lit(), std::vector<int>{2});
    EXPECT_EQ(manager->CurrentLanguage(), LanguageType::GERMAN);
}
