// RatingController: asks the player to rate the game, in one of two forms.
//
// Two answers (isStarRate false): Yes() marks the player as rated and opens the store
// page, No() and CloseButtonPress() only close. Stars (isStarRate true): the dialog opens
// with all stars on (score 5), SelectStar(n) picks n stars, Submit() closes and reports
// the rating; 4 or 5 stars also mark the player as rated and open the store page.
//     canvas->ratingController->Show();
//     while (ratingController->IsOpen()) co_await eng::NextFrame{};   // the HUD's wait
// Buttons bind the operations in the template ("RatingController.Yes",
// "RatingController.SelectStar" with an int argument, ...). googlePlayLink is the store
// page (StoreConfig.h); when it is empty the player is still marked as rated but nothing
// opens, and `storeButton` (the answer that would open it) is hidden at every Show, so the
// two-answer form has nothing to offer: CanTakeRating() says so, and the HUD then skips
// the prompt. openLink is how the link leaves the game (the system opener; tests replace it).
// The player record is only changed in memory: it is written at the game's saving points.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Sprite.h"
#include "screens/Dialog.h"

namespace scr {

// Where the rating dialog sends the player, class-wide for the session (a game-context
// value): the store page (from StoreConfig when empty) and who opens it (the system's
// browser when unset; tests listen here).
struct RatingLinks {
    std::string googlePlayLink;
    std::function<void(const std::string&)> openLink;
};

class RatingController : public Dialog {
public:
    static RatingLinks& Links();

    bool isStarRate = false;
    std::vector<eng::Ref<eng::Image>> starImages;
    std::shared_ptr<eng::Sprite> imageStarNormal;
    std::shared_ptr<eng::Sprite> imageStarSelected;
    // The answer that opens the store page; shown only while one is configured.
    eng::Ref<eng::GameObject> storeButton;

    // A store page is configured (or set in Links()).
    bool HasStorePage();
    // The dialog has an answer that does something: the stars always (the rating is
    // reported), the two answers only with a store page to open.
    bool CanTakeRating() { return isStarRate || HasStorePage(); }

    void Show();
    void Close();
    void Yes();
    void No();
    void CloseButtonPress();
    void SelectStar(int scr);
    void Submit();

    int score() const { return score_; }
    void Reflect(eng::FieldVisitor& f) override;

private:
    void ShowStars();
    void MarkRatedAndOpenStore();
    int score_ = 5;
};

}  // namespace scr
