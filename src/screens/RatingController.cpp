/*
 * Carries the rating dialog from opening to answer. Show sets the store button's visibility and,
 * in the star form, lights the whole row; SelectStar changes the score and redraws, and Submit or
 * Yes can lead to the rated mark and the store page. The link lives in the shared RatingLinks and
 * is filled in when first needed, so opening the store goes through HasStorePage.
 */
#include "screens/RatingController.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/system/Application.h"
#include "player/UserData.h"
#include "screens/StoreConfig.h"
#include "services/AppEventTracker.h"
#include "shared/GameContext.h"

namespace scr {

namespace {
constexpr int kMaxStars = 5;

void ButtonSound() { AudioManager::PlaySFX(SFXId::Button); }
}  // namespace

bool RatingController::HasStorePage() {
    RatingLinks& links = GameContext::Of(*this).Get<RatingLinks>();
    // A link that is already set is kept; an empty one is asked for again at each call.
    if (links.googlePlayLink.empty()) links.googlePlayLink = StoreConfig::StorePageLink();
    return !links.googlePlayLink.empty();
}

void RatingController::Show() {
    if (storeButton) storeButton->SetActive(HasStorePage());
    ShowDialog();
    if (isStarRate) {
        // Starts from the full score, so the choice made at an earlier opening does not carry
        // over.
        score_ = kMaxStars;
        ShowStars();
    }
}

void RatingController::Close() { CloseDialog(); }

void RatingController::ShowStars() {
    // Star i is lit while i < score_: a score of 3 lights indexes 0, 1 and 2. An empty slot is
    // skipped but still takes up its place in the count.
    for (size_t i = 0; i < starImages.size(); ++i)
        if (eng::Image* star = starImages[i].get())
            star->SetSprite(static_cast<int>(i) < score_ ? imageStarSelected : imageStarNormal);
}

RatingLinks& RatingController::Links() { return GameContext::Active().Get<RatingLinks>(); }

void RatingController::MarkRatedAndOpenStore() {
    if (UserData::current()) UserData::current()->rated = true;
    RatingLinks& links = GameContext::Of(*this).Get<RatingLinks>();
    // This call may fill in googlePlayLink; links is a reference to the shared value, so the lines
    // below read the filled link.
    if (!HasStorePage()) {
        eng::Log::Info("Rating: no store page is configured, nothing to open");
        return;
    }
    if (links.openLink)
        links.openLink(links.googlePlayLink);
    else
        eng::Application::OpenURL(links.googlePlayLink);
}

void RatingController::SelectStar(int scr) {
    // A star button bound to a count outside the row would leave the row half lit.
    score_ = std::clamp(scr, 1, kMaxStars);
    ButtonSound();
    ShowStars();
}

void RatingController::Submit() {
    ButtonSound();
    if (score_ >= 4) MarkRatedAndOpenStore();
    Close();
    // The level reported is the one before the player's current level: at level 8 it sends 7, and
    // without a record 0.
    AppEventTracker::PushEvent_Rate(UserData::current() ? UserData::current()->level - 1 : 0, score_);
}

void RatingController::Yes() {
    ButtonSound();
    Close();
    MarkRatedAndOpenStore();
}

void RatingController::No() {
    ButtonSound();
    Close();
}

void RatingController::CloseButtonPress() {
    ButtonSound();
    Close();
}

void RatingController::Reflect(eng::FieldVisitor& f) {
    Dialog::Reflect(f);
    f.Field("isStarRate", isStarRate);
    f.Field("starImages", starImages);
    f.Field("imageStarNormal", imageStarNormal);
    f.Field("imageStarSelected", imageStarSelected);
    f.Field("storeButton", storeButton);
}

}  // namespace scr
