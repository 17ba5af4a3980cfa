// HouseAdOverlay: the canvas of the house ads, above everything else in the window.
//
// A full-screen card for an interstitial (its close button appears after a countdown), a
// card with a progress bar for a rewarded video (the reward only when the bar is full;
// closing earlier grants nothing) and a strip at the bottom for the banner. While a card
// shows, a backdrop over the whole screen takes every press, so nothing reaches the game
// behind it; the banner takes the presses on itself. The back key (Escape) is the card's
// too: it closes the card as the close button would once that shows, and does nothing
// before. Runs on real time, survives scene changes, and reports to the house-ad backend
// in use. Main loop only.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "sdk/ads/HouseAds.h"

namespace eng {
class GameObject;
class Image;
class Text;
class Button;
}  // namespace eng

namespace sdk::ads {

class HouseAdOverlay : public eng::Component {
public:
    static constexpr int kSortingOrder = 32000;

    // The overlay, made on first use.
    static HouseAdOverlay* Ensure();
    static HouseAdOverlay* Current();
    static void Present(AdFormat format, const std::string& unit, const Creative& creative, double countdown,
                        double rewardedLength);

    bool cardShowing() const { return cardShowing_; }
    bool bannerShowing() const;
    bool closeAvailable() const { return cardShowing_ && remainingCountdown_ <= 0; }
    float progress() const { return float(watched_ / (rewardedLength_ > 0 ? rewardedLength_ : 1)); }
    AdFormat format() const { return format_; }
    // What a press on the close button or on the picture does (tests press them too).
    void PressClose();
    void PressPicture();
    // The close button, for a player that presses it where it is on screen.
    const eng::GameObject* closeButton() const { return close_.get(); }

    void Update() override;
    void OnDestroy() override;

private:
    void Build();
    void ShowCard(AdFormat format, const std::string& unit, const Creative& creative, double countdown,
                  double rewardedLength);
    void Refresh();
    void RefreshBanner();
    static HouseAds* Backend();

    eng::Ref<eng::GameObject> card_, banner_, progressBar_;
    eng::Ref<eng::Image> picture_, progressFill_, bannerBack_, bannerPicture_;
    eng::Ref<eng::Text> title_, tagline_, closeLabel_, progressLabel_, bannerLabel_;
    eng::Ref<eng::GameObject> close_;
    bool cardShowing_ = false;
    AdFormat format_ = AdFormat::Interstitial;
    std::string unit_;
    Creative creative_;
    double remainingCountdown_ = 0;
    double rewardedLength_ = 0;
    double watched_ = 0;
    bool rewardGranted_ = false;
    std::string bannerCreativeId_;
};

}  // namespace sdk::ads
