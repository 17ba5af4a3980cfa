// Every localized text of every shipped screen, in every language of the table, laid out
// as it draws at the reference resolution: no text overflowing its box, broken inside a
// word, cut off, or crowding a button it is not part of. It reads the language table and
// the screens as they ship, so a new language column, level description or screen text is
// checked without a change here.

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

#include "engine/core/TextAsset.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAudit.h"
#include "localization/TextLocalize.h"
#include "screens/EraserPopup.h"
#include "screens/HudFixture.h"
#include "screens/RewardController.h"

namespace hudtest {
namespace {

// How near a text's glyphs may come to a button it is not part of, in reference pixels.
constexpr float kMargin = 12;

// The reference screen (one canvas unit a pixel) and a taller one, whose canvas is
// narrower: the window can be resized, and phones come that shape.
class ShippedTexts : public HudFixture, public ::testing::WithParamInterface<Vec2i> {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        Graphics::SetScreenSize(GetParam().x, GetParam().y);
    }
};

bool IsNumber(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

TEST_P(ShippedTexts, FitTheirBoxesInEveryLanguage) {
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    LocalizeManager* lm = LocalizeManager::Instance();
    ASSERT_TRUE(lm && lm->textAsset);
    std::map<std::string, std::vector<std::string>> table;
    std::vector<int> described;  // level descriptions are the table's numeric keys
    for (auto& row : ParseLocalizeTable(lm->textAsset->text, [](size_t, const std::vector<std::string>&) {})) {
        if (IsNumber(row[0])) described.push_back(std::stoi(row[0]));
        table[row[0]] = row;
    }
    std::sort(described.begin(), described.end());
    ASSERT_FALSE(described.empty());

    GameObject* hudObject = hud->gameObject();
    Canvas* canvas = hudObject->GetComponent<Canvas>();
    ASSERT_TRUE(canvas);
    auto child = [&](const char* path) {
        Transform* t = hudObject->transform().Find(path);
        return t ? t->gameObject() : nullptr;
    };
    // The rating dialog with stars ships too, though the HUD shows the one with two answers.
    auto starsTemplate = Assets::Load<Template>("ui/dialogs/rating_stars.json");
    ASSERT_TRUE(starsTemplate);
    GameObject* stars = starsTemplate->Instantiate();
    ASSERT_TRUE(stars);
    stars->transform().SetParent(&hudObject->transform(), false);
    auto* reward = child("RewardScreen") ? child("RewardScreen")->GetComponent<RewardController>() : nullptr;
    ASSERT_TRUE(reward);

    const int lastLevel = described.back();
    const int widestLevelNumber = 9999;  // the level field takes four digits
    std::vector<std::string> faults;
    int audits = 0;
    const auto audit = [&](const std::string& screen, GameObject* root, int lang) {
        SCOPED_TRACE(screen);
        ASSERT_TRUE(root && root->activeInHierarchy()) << screen << " is not showing";
        const std::string& code = LanguageCode(static_cast<LanguageType>(lang));
        // Every label shows its language's text, so what is audited is what a reader sees.
        for (TextLocalize* label : root->GetComponentsInChildren<TextLocalize>(false)) {
            auto row = table.find(label->key);
            if (label->key.empty() || row == table.end() || !label->textObject) continue;
            EXPECT_EQ(label->textObject->text().rfind(row->second[size_t(lang)], 0), 0u)
                << eng::ObjectPath(label->gameObject()) << " in " << code;
            EXPECT_EQ(label->textObject->language, code);
        }
        TextAuditOptions options;
        options.margin = kMargin;
        const TextAudit result = AuditTexts(*canvas, root, options);
        EXPECT_GT(result.texts, 0) << screen << " shows no text";
        ++audits;
        for (const TextProblem& p : result.problems) faults.push_back(code + ", " + screen + ": " + Describe(p));
    };
    const auto eachLanguage = [&](const std::string& screen, GameObject* root,
                                  const std::function<void()>& perLanguage = {}) {
        for (int lang = 1; lang < kLanguageCount; ++lang) {
            lm->SetCurrentLanguage(static_cast<LanguageType>(lang));
            if (perLanguage) perLanguage();
            audit(screen, root, lang);
        }
    };
    // A screen opened the way the game opens it, given time to finish its entrance.
    const auto show = [&](const std::function<void()>& open) {
        open();
        Run(3.5f);  // the reward screen's "no, thanks" shows after 3 s
    };

    child("Loading")->SetActive(true);
    eachLanguage("loading screen", child("Loading"));
    child("Loading")->SetActive(false);

    // The HUD with the settings open has every control of the closed one and the settings'
    // buttons beside the description too: one pass covers both.
    state->levelLoadingFinished = true;
    show([&] { hud->ButtonPressedSetting(); });
    ASSERT_TRUE(hud->sfxParent->gameObject()->activeInHierarchy());
    for (int lang = 1; lang < kLanguageCount; ++lang) {
        lm->SetCurrentLanguage(static_cast<LanguageType>(lang));
        for (int id : described) {
            hud->OnLevelStart(id, id, table[std::to_string(id)][1]);
            audit("HUD and settings, level " + std::to_string(id), child("Top"), lang);
        }
        hud->OnLevelStart(widestLevelNumber, lastLevel, table[std::to_string(lastLevel)][1]);
        audit("HUD and settings, level " + std::to_string(widestLevelNumber), child("Top"), lang);
        audit("HUD (bottom)", child("Bottom"), lang);
    }
    show([&] { hud->ButtonPressedSetting(); });

    struct Screen {
        const char* name;
        GameObject* root;
        std::function<void()> open;
    };
    const Screen screens[] = {
        {"rating dialog", child("RatingDialog"), [&] { hud->ratingController->Show(); }},
        {"rating dialog with stars", stars, [&] { stars->GetComponent<RatingController>()->Show(); }},
        {"quit dialog", child("QuitDialog"), [&] { hud->quitGameController->Show(); }},
        {"warning dialog", child("WarningDialog"), [&] { hud->warningController->Show(); }},
        {"language dialog", child("LanguageDialog"), [&] { hud->languageController->Show(); }},
        {"level grid", child("LevelView"), [&] { hud->ShowLevelPopup(); }},
        {"event level grid", child("EventLevelView"), [&] { hud->ShowEventLevelPopup(); }},
        {"eraser popup", child("EraserPopup"), [&] { hud->SetEraserPopupVisible(true); }},
        {"reward screen", child("RewardScreen"), [&] { reward->Show(); }},
        {"failed-stroke line", child("StrokeHint"),
         [&] {  // as a stroke that left part of the target shows it
             child("StrokeHint")->SetActive(true);
             child("StrokeHint")->GetComponent<CanvasGroup>()->SetAlpha(1);
         }},
    };
    for (const Screen& s : screens) {
        ASSERT_TRUE(s.root) << s.name;
        show(s.open);
        eachLanguage(s.name, s.root);
        s.root->SetActive(false);
    }

    EXPECT_GT(audits, 13 * int(described.size()));
    std::string list;
    for (size_t i = 0; i < faults.size() && i < 200; ++i) list += "\n  " + faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " texts a reader would trip over:" << list;
}

INSTANTIATE_TEST_SUITE_P(Screens, ShippedTexts, ::testing::Values(Vec2i{1080, 1920}, Vec2i{1080, 2340}),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
}  // namespace hudtest
