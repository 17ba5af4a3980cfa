// The eraser skin screens in the shipped HUD: the popup's cells, the reward screen, the
// pulsing button, with the rewarded videos of a scripted ad service and analytics recorded.

#include <algorithm>

#include "engine/gfx/Renderer.h"
#include "engine/persist/DataDirectory.h"
#include "engine/persist/JsonRecord.h"
#include "engine/tween/Tween.h"
#include "erase/EraseBrushController.h"
#include "erase/EraseRegistration.h"
#include "screens/EraserButtonAnim.h"
#include "screens/EraserPopup.h"
#include "screens/HudFixture.h"
#include "screens/LanguageController.h"
#include "screens/LevelButtonBase.h"
#include "screens/LevelViewController.h"
#include "screens/RewardController.h"
#include "sdk/ads/ScriptedAds.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/core/Dependencies.h"
#include "sdk/settings/ServiceSettings.h"
#include "services/AdvertiseManager.h"
#include "services/CallBackMainThreadBack.h"
#include "services/TrackerController.h"
#include "shared/GameContext.h"
#include "support/ScriptedAds.h"

namespace hudtest {
namespace {

using sdk::ads::Format;
const std::string kReward = "fedcba9876543210";

class SkinsTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        DataDirectory::Set(dir.path);
        sdk::settings::Reload();
        ads = testsupport::UseScriptedAds("ad_rewarded_unit_id", kReward);
        sdk::PinDependencyStatus(sdk::DependencyStatus::Available);
        CallBackMainThreadBack::InstallFrameHook();
        auto r = std::make_unique<sdk::analytics::RecordingAnalytics>();
        analytics = r.get();
        sdk::analytics::SetService(std::move(r));
        ASSERT_NO_FATAL_FAILURE(MakeHud());
        popup = hud->eraserPopup.get();
        ASSERT_TRUE(popup);
        ASSERT_EQ(popup->selections.size(), 9u);
        auto* screen = hud->gameObject()->transform().Find("RewardScreen");
        reward = screen ? screen->gameObject()->GetComponent<RewardController>() : nullptr;
        ASSERT_TRUE(reward);
        // The eraser of the main scene: a mask sprite renderer and a display child.
        auto* eraser = GameObject::Create("Eraser");
        auto* mask = eraser->AddComponent<SpriteRenderer>();
        mask->sprite = Assets::Load<Sprite>("art/erase/brush.png");
        auto* display = GameObject::Create("Display");
        display->transform().SetParent(&eraser->transform(), false);
        display->AddComponent<SpriteRenderer>();
        brush = eraser->AddComponent<EraseBrushController>();
        brush->spriteRenderer = mask;
        brush->Initialize();
        GameObject::Create("Tracker")->AddComponent<TrackerController>();
        AdvertiseManager::Instance();
        Run(0.05f);
        ads->FinishInitialization();
        Run(0.05f);
        analytics->records.clear();
    }
    void TearDown() override {
        Engine::Get().Reset();
        sdk::ads::SetService(nullptr);
        sdk::analytics::SetService(nullptr);
        sdk::PinDependencyStatus(std::nullopt);
        sdk::settings::ClearOverrides();
        DataDirectory::Set("");
        HudFixture::TearDown();
    }
    // A video is ready, the player watches it to the end and closes it.
    void WatchVideo(const std::function<void()>& ask) {
        ads->Loaded(Format::Rewarded, kReward);
        ask();
        ads->Displayed(Format::Rewarded, kReward);
        ads->Rewarded(kReward);
        ads->Hidden(Format::Rewarded, kReward);
        Run(0.4f);
    }
    void OpenPopup() {
        hud->SetEraserPopupVisible(true);
        Run(0.3f);
    }
    EraserSelectionView& Cell(int i) { return *popup->selections[size_t(i)]; }
    // The "ad_status" events sent, as "position:result".
    std::vector<std::string> AdStatus() const {
        std::vector<std::string> out;
        for (const auto& r : analytics->records) {
            if (r.name != "ad_status") continue;
            std::string position, result;
            for (const auto& p : r.parameters) {
                if (p.name == "status_Ad_position") position = p.value;
                if (p.name == "status_result") result = p.value;
            }
            out.push_back(position + ":" + result);
        }
        return out;
    }
    int EventCount(const std::string& name) const {
        return int(std::count_if(analytics->records.begin(), analytics->records.end(),
                                 [&](const auto& r) { return r.name == name; }));
    }
    const std::vector<std::string>& Owned() const { return UserData::current()->unlockedEraserIds; }

    sdk::ads::ScriptedAds* ads = nullptr;
    sdk::analytics::RecordingAnalytics* analytics = nullptr;
    EraserPopup* popup = nullptr;
    RewardController* reward = nullptr;
    EraseBrushController* brush = nullptr;
};

TEST_F(SkinsTest, AFreshRecordOpensThePopupWithTheFirstSkinOwnedAndChosenOnly) {
    OpenPopup();
    EXPECT_EQ(popup->selectedView(), &Cell(0));
    EXPECT_TRUE(Cell(0).IsUnlocked());
    for (int i = 1; i < 9; ++i) {
        EXPECT_FALSE(Cell(i).IsUnlocked()) << i;
        EXPECT_EQ(Cell(i).layoutImage->color(), Rgba(1, 1, 1, 1)) << i;
    }
    EXPECT_EQ(Cell(0).layoutImage->color(), popup->selectedColor);
}

TEST_F(SkinsTest, AVideoUnlocksAndChoosesTheSkinOnTheBrushAndInTheRecordOnce) {
    OpenPopup();
    const Vec2 before = brush->HalfSize();
    WatchVideo([&] { popup->UnlockButtonPressed(4); });
    ASSERT_TRUE(Cell(4).IsUnlocked());
    EXPECT_EQ(popup->selectedView(), &Cell(4));
    EXPECT_EQ(Cell(0).layoutImage->color(), Rgba(1, 1, 1, 1));
    EXPECT_EQ(UserData::current()->eraserId, "eraser_4");
    EXPECT_EQ(Owned(), (std::vector<std::string>{"eraser_0", "eraser_4"}));
    // The next stroke already stamps with the sponge: its scale, stamp size and radius.
    ASSERT_TRUE(brush->eraserProperty);
    EXPECT_EQ(brush->eraserProperty->id, "eraser_4");
    EXPECT_FLOAT_EQ(brush->transform().localScale().x, brush->eraserProperty->scale);
    EXPECT_FLOAT_EQ(brush->detectPointRadius, brush->eraserProperty->detectPointRadius);
    EXPECT_GT(brush->HalfSize().x, before.x * 1.2f);
    EXPECT_EQ(brush->GetSprite(), brush->eraserProperty->spriteMask);
    // The same cell's overlay again before the popup refreshes: still owned once.
    WatchVideo([&] { popup->UnlockButtonPressed(4); });
    EXPECT_EQ(Owned(), (std::vector<std::string>{"eraser_0", "eraser_4"}));
    EXPECT_EQ(AdStatus(), (std::vector<std::string>{"unlock_eraser_popup:_succeed", "unlock_eraser_popup:_succeed"}));
    // The ad manager counts each video once; the popup adds nothing.
    EXPECT_EQ(UserData::current()->tempData.rewardedAdsCount, 2);
}

TEST_F(SkinsTest, WithoutAVideoTheWarningShowsAndNothingChanges) {
    OpenPopup();
    popup->UnlockButtonPressed(6);  // nothing loaded
    Run(0.3f);
    EXPECT_TRUE(Open(hud->warningController.get()));
    EXPECT_FALSE(Cell(6).IsUnlocked());
    EXPECT_EQ(popup->selectedView(), &Cell(0));
    EXPECT_EQ(UserData::current()->eraserId, "eraser_0");
    EXPECT_EQ(Owned(), std::vector<std::string>{"eraser_0"});
    EXPECT_EQ(AdStatus(), std::vector<std::string>{"unlock_eraser_popup:_fail"});
    // A video closed before its reward changes nothing and sends nothing.
    hud->warningController->CloseButtonPress();
    ads->Loaded(Format::Rewarded, kReward);
    popup->UnlockButtonPressed(6);
    ads->Displayed(Format::Rewarded, kReward);
    ads->Hidden(Format::Rewarded, kReward);
    Run(0.5f);
    EXPECT_FALSE(Cell(6).IsUnlocked());
    EXPECT_EQ(AdStatus().size(), 1u);
}

TEST_F(SkinsTest, AnOwnedSkinIsChosenByATapAndAStoredChoiceComesBackAfterARestart) {
    OpenPopup();
    WatchVideo([&] { popup->UnlockButtonPressed(7); });
    popup->SelectButtonPressed(0);
    EXPECT_EQ(brush->eraserProperty->id, "eraser_0");
    EXPECT_EQ(UserData::current()->eraserId, "eraser_0");
    popup->SelectButtonPressed(7);
    EXPECT_EQ(brush->eraserProperty->id, "eraser_7");
    popup->SelectButtonPressed(42);  // no such cell: ignored
    EXPECT_EQ(popup->selectedView(), &Cell(7));
    UserData::Save();

    // A new run: only the stored record is left.
    Engine::Get().Reset();
    GameContext::Reset();
    UserData::Load();
    ASSERT_NO_FATAL_FAILURE(MakeHud());
    popup = hud->eraserPopup.get();
    OpenPopup();
    EXPECT_EQ(popup->selectedView(), &Cell(7));
    EXPECT_TRUE(Cell(7).IsUnlocked());
    EXPECT_TRUE(Cell(0).IsUnlocked());
    EXPECT_FALSE(Cell(4).IsUnlocked());
    EXPECT_EQ(Cell(0).layoutImage->color(), Rgba(1, 1, 1, 1));

    // A stored skin the popup does not know highlights nothing.
    hud->SetEraserPopupVisible(false);
    Run(0.3f);
    UserData::current()->eraserId = "eraser_99";
    OpenPopup();
    EXPECT_EQ(popup->selectedView(), nullptr);
    EXPECT_EQ(Cell(7).layoutImage->color(), Rgba(1, 1, 1, 1));
}

// What the player earns or chooses on the HUD's screens is on disk at once, not at the
// next quit: a game killed right after loses none of it.
TEST_F(SkinsTest, UnlocksAndChoicesReachTheDiskAtOnce) {
    state->levelLoadingFinished = true;  // a level is being played, none is coming in
    const struct {
        const char* what;
        std::function<void()> act;
        std::function<bool(const UserData& stored)> kept;
    } cases[] = {
        {"a skin unlocked in the popup",
         [&] {
             OpenPopup();
             WatchVideo([&] { popup->UnlockButtonPressed(4); });
         },
         [](const UserData& u) { return u.eraserId == "eraser_4" && u.unlockedEraserIds.size() == 2; }},
        {"the reward screen's skin claimed",
         [&] {
             reward->Show();
             Run(0.3f);
             WatchVideo([&] { reward->Claim(); });
         },
         [&](const UserData& u) { return u.eraserId == reward->eraserProperty->id; }},
        {"a level chosen in the grid", [] { ChooseLevel(17, 312, false, nullptr); },
         [](const UserData& u) { return u.level == 17 && !u.selectEvent; }},
        {"an event level chosen",
         [&] {
             // The grid's level comes in first: a choice during a level change is refused.
             state->levelLoadingFinished = true;
             Run(1);
             ASSERT_FALSE(hud->LevelChangeUnderWay());
             ChooseLevel(1, 1, true, nullptr);
         },
         [](const UserData& u) { return u.levelEvent == 1 && u.selectEvent; }},
        {"a language chosen", [&] { hud->languageController->SelectLanguage(3); },
         [&](const UserData&) {
             return PlayerPrefs::GetInt("language") ==
                    static_cast<int>(hud->languageController->selections[3]->language);
         }},
    };
    for (const auto& c : cases) {
        c.act();
        PlayerPrefs::Close();  // the process ends here: what was not written is gone
        UserData stored;
        ASSERT_TRUE(Json::FromText(PlayerPrefs::GetString(UserData::kStoreKey), stored)) << c.what;
        EXPECT_TRUE(c.kept(stored)) << c.what << ": " << PlayerPrefs::GetString(UserData::kStoreKey);
        Run(1);  // whatever the case opened settles
    }
}

TEST_F(SkinsTest, TheRewardScreenLetsThePlayerDeclineOnlyAfterThreeSecondsAndPulsesTheClaim) {
    reward->Show();
    Run(0.05f);
    GameObject* loseIt = reward->loseItCanvasGroup->gameObject();
    EXPECT_FALSE(loseIt->activeSelf());
    EXPECT_TRUE(reward->pulsing());
    // The offered skin fits the 330 box.
    const Vec2 size = reward->eraserImage->rectTransform()->sizeDelta;
    const float s = reward->eraserImage->transform().localScale().x;
    EXPECT_NEAR(std::max(size.x, size.y) * s, RewardController::kImageBox, 0.01f);
    Run(2.8f);
    EXPECT_FALSE(loseIt->activeSelf());
    reward->Show();  // again while open: the delay starts over
    Run(2.8f);
    EXPECT_FALSE(loseIt->activeSelf());
    Run(0.6f);
    EXPECT_TRUE(loseIt->activeSelf());
    Run(0.4f);
    EXPECT_FLOAT_EQ(reward->loseItCanvasGroup->alpha(), 1.0f);
    EXPECT_LE(reward->claimTransform->transform().localScale().x, RewardController::kPulseScale + 1e-4f);
    const int tweens = Tweens::ActiveCount();
    reward->Lose();
    EXPECT_FALSE(reward->gameObject()->activeSelf());
    EXPECT_FALSE(reward->pulsing());
    EXPECT_LT(Tweens::ActiveCount(), tweens);
    EXPECT_EQ(Owned(), std::vector<std::string>{"eraser_0"});
    EXPECT_EQ(UserData::current()->eraserId, "eraser_0");
    EXPECT_TRUE(AdStatus().empty());
}

TEST_F(SkinsTest, AClaimGivesTheOfferedSkinAndClosesAndAFailedOneStaysOpen) {
    reward->Show();
    reward->Claim();  // no video yet
    Run(0.3f);
    EXPECT_TRUE(reward->gameObject()->activeSelf());
    EXPECT_TRUE(Open(hud->warningController.get()));
    hud->warningController->CloseButtonPress();
    UserData::current()->tempData.rewardedAdsCount = 5;
    WatchVideo([&] { reward->Claim(); });
    EXPECT_FALSE(reward->gameObject()->activeSelf());
    EXPECT_FALSE(reward->pulsing());
    const std::string offered = reward->eraserProperty->id;
    EXPECT_EQ(UserData::current()->eraserId, offered);
    EXPECT_EQ(Owned(), (std::vector<std::string>{"eraser_0", offered}));
    EXPECT_EQ(brush->eraserProperty, reward->eraserProperty);
    EXPECT_EQ(AdStatus(), (std::vector<std::string>{"unlock_eraser_reward:_fail", "unlock_eraser_reward:_succeed"}));
    // The manager counts the video and the claim counts it again, which makes it 7: the
    // milestone goes out from the claim, once.
    EXPECT_EQ(UserData::current()->tempData.rewardedAdsCount, 7);
    EXPECT_EQ(EventCount("Feature_7RewardedAds"), 1);
    // The next opening of the popup shows the claimed skin owned and chosen, alone.
    OpenPopup();
    EraserSelectionView* claimed = popup->selectedView();
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->SkinId(), offered);
    EXPECT_TRUE(claimed->IsUnlocked());
    int highlighted = 0;
    for (auto& c : popup->selections) highlighted += c->layoutImage->color() == popup->selectedColor;
    EXPECT_EQ(highlighted, 1);
}

TEST_F(SkinsTest, TheSkinsButtonPulsesOnceACycleInWidthAndHeightOnly) {
    auto* button = hud->gameObject()->transform().Find("Bottom/Erasers");
    ASSERT_TRUE(button);
    auto* anim = button->gameObject()->GetComponent<EraserButtonAnim>();
    ASSERT_TRUE(anim);
    anim->curve = AnimationCurve({{0, 0}, {0.5f, 1}, {1, 0}});
    anim->targetScale = {1.5f, 1.25f};
    anim->duration = 1;
    anim->loopInterval = 1;
    anim->delayTime = 1;
    button->SetLocalScale(Vec3(1));
    anim->PlayAnim();
    anim->PlayAnim();  // the second kills the first
    const int tweens = Tweens::ActiveCount();
    Run(1.0f);
    EXPECT_NEAR(button->localScale().x, 1, 1e-3f);  // still in the delay
    Run(0.5f);
    EXPECT_NEAR(button->localScale().x, 1.5f, 0.03f);
    EXPECT_NEAR(button->localScale().y, 1.25f, 0.02f);
    EXPECT_FLOAT_EQ(button->localScale().z, 1.0f);  // the pointer can still hit it
    Run(1.5f);                                      // the end of the first cycle: back to rest, then the next delay
    EXPECT_NEAR(button->localScale().x, 1, 0.03f);
    Run(1.5f);
    EXPECT_NEAR(button->localScale().x, 1.5f, 0.03f);
    EXPECT_EQ(Tweens::ActiveCount(), tweens);
    hud->SetEraserPopupVisible(false);
}

TEST_F(SkinsTest, ALevelChosenFromAGridIsSentAsSelectLevel) {
    auto* grid = hud->levelViewController->GetComponent<LevelViewController>();
    ASSERT_TRUE(grid);
    hud->ShowLevelPopup();
    Run(0.3f);
    state->levelLoadingFinished = true;
    UserData::current()->maxLevel = 5;
    grid->levelViewButtons[8]->ButtonPressed();  // level 9: not reached
    EXPECT_EQ(EventCount("select_level"), 0);
    grid->levelViewButtons[2]->ButtonPressed();
    EXPECT_EQ(EventCount("select_level"), 1);
    EXPECT_EQ(UserData::current()->level, 3);
}

}  // namespace
}  // namespace hudtest
