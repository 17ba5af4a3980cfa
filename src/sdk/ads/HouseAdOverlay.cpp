/*
 * Builds the ad canvas in code and keeps it up to date frame by frame. Card data is pushed in:
 * Present makes sure the overlay exists, ShowCard copies the creative and resets the timers,
 * Update advances them, and the Press methods act on the result. Banner data is pulled instead, by
 * asking the backend for its state on each Update. What happens on a card goes back through the
 * backend's Report calls. Build makes both the card and the banner once, and later code only
 * switches them on and off and changes their contents.
 */
#include "sdk/ads/HouseAdOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gfx/Sprite.h"
#include "engine/platform/Input.h"
#include "engine/system/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace sdk::ads {

namespace {
// The single overlay, set only by Ensure; when this tests empty, the next Ensure builds another.
eng::Ref<HouseAdOverlay> gOverlay;

// `size` is added to the span between the anchors. Anchors {0,0} to {1,1} with size {0,0} fill the
// parent, while equal anchors make `size` the whole size.
eng::GameObject* Child(eng::GameObject* parent, const char* name, eng::Vec2 anchorMin, eng::Vec2 anchorMax,
                       eng::Vec2 pos, eng::Vec2 size, eng::Vec2 pivot = {0.5f, 0.5f}) {
    auto* go = eng::GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    auto* rt = go->AddComponent<eng::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
}

// With no sprite set, the image is a plain block of `color`. Decorative pieces pass false for
// `raycast` so that they don't take presses.
eng::Image* Fill(eng::GameObject* go, eng::Rgba color, bool raycast = true) {
    auto* img = go->AddComponent<eng::Image>();
    img->SetColor(color);
    img->raycastTarget = raycast;
    return img;
}

eng::Text* Label(eng::GameObject* go, int size, eng::Rgba color) {
    auto* t = go->AddComponent<eng::Text>();
    t->SetFontSize(size);
    t->SetColor(color);
    t->alignment = eng::TextAnchor::MiddleCenter;
    // Keeps the text on the close button from taking the press meant for the button's own image.
    t->raycastTarget = false;
    t->SetFont(eng::Font::Default());
    return t;
}

// An empty path gives null, which callers answer by making the image transparent and showing the
// title as text.
std::shared_ptr<eng::Sprite> Picture(const std::string& path) {
    if (path.empty()) return nullptr;
    return eng::Assets::Load<eng::Sprite>(path);
}
}  // namespace

HouseAdOverlay* HouseAdOverlay::Current() { return gOverlay.get(); }

// Null when no service exists or another kind is in use; callers then drop their reports. Asking
// through ServiceIfAny means the overlay never creates a backend itself.
HouseAds* HouseAdOverlay::Backend() { return dynamic_cast<HouseAds*>(ServiceIfAny()); }

namespace {
// The back key belongs to the card while one shows: taken before any component's Update,
// so the game behind never hears it (no quit prompt behind the card, no quit).
void InstallBackKeyHook() {
    // The hook is added once and may serve several overlays in turn, so it looks up gOverlay on
    // each run instead of capturing one.
    static bool installed = false;
    if (installed) return;
    installed = true;
    eng::Input::Install();  // its hook first, so this frame's keys are in place
    eng::Engine::Get().AddHook(eng::FramePhase::Input, [] {
        // The card is tested before the key is taken, so without a card the key stays for the
        // game. During the countdown the key is still used up, though PressClose then does
        // nothing.
        if (gOverlay && gOverlay->cardShowing() && eng::Input::TakeKeyDown(eng::KeyCode::Back)) gOverlay->PressClose();
    });
}
}  // namespace

HouseAdOverlay* HouseAdOverlay::Ensure() {
    InstallBackKeyHook();
    if (!gOverlay) {
        auto* root = eng::GameObject::Create("HouseAds");
        eng::DontDestroyOnLoad(root);
        root->AddComponent<eng::RectTransform>();
        root->AddComponent<eng::Canvas>()->sortingOrder = kSortingOrder;
        auto* scaler = root->AddComponent<eng::CanvasScaler>();
        scaler->referenceResolution = {1080, 1920};
        scaler->matchWidthOrHeight = 0.5f;
        gOverlay = root->AddComponent<HouseAdOverlay>();
        // Update and ShowCard use the parts without testing them, so they have to be built in the
        // same call that adds the component.
        gOverlay->Build();
    }
    return gOverlay.get();
}

void HouseAdOverlay::Build() {
    eng::GameObject* root = gameObject();
    // Banner: a strip along the bottom edge.
    auto* banner = Child(root, "Banner", {0, 0}, {1, 0}, {0, 0}, {0, 170}, {0.5f, 0});
    bannerBack_ = Fill(banner, {0, 0, 0, 1});  // takes presses on the strip
    // The negative size leaves a margin: in a strip 170 units high the picture gets 154, with 8
    // above and 8 below, and 10 at each side.
    auto* bpic = Child(banner, "Picture", {0, 0}, {1, 1}, {0, 0}, {-20, -16});
    bannerPicture_ = Fill(bpic, {1, 1, 1, 1}, false);
    bannerPicture_->preserveAspect = true;
    bannerLabel_ = Label(Child(banner, "Label", {0, 0}, {1, 1}, {0, 0}, {-40, 0}), 44, {1, 1, 1, 1});
    // Stays hidden until RefreshBanner finds a banner that is both loaded and visible.
    banner->SetActive(false);
    banner_ = banner;

    // Card: backdrop over the whole screen, picture, texts, close button, progress bar.
    auto* card = Child(root, "Card", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Fill(card, {0.02f, 0.02f, 0.05f, 0.92f});
    auto* pic = Child(card, "Picture", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {900, 1350});
    picture_ = Fill(pic, {1, 1, 1, 1});
    picture_->preserveAspect = true;
    pic->AddComponent<eng::Button>()->onClick.AddListener(this, [this] { PressPicture(); });
    title_ = Label(Child(card, "Title", {0.5f, 0}, {0.5f, 0}, {0, 250}, {1000, 90}), 64, {1, 1, 1, 1});
    tagline_ = Label(Child(card, "Tagline", {0.5f, 0}, {0.5f, 0}, {0, 175}, {1000, 60}), 38, {0.85f, 0.85f, 0.9f, 1});
    auto* tag = Child(card, "AdTag", {0, 1}, {0, 1}, {40, -40}, {90, 56}, {0, 1});
    Fill(tag, {1, 0.8f, 0.2f, 1}, false);
    Label(Child(tag, "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}), 34, {0.1f, 0.1f, 0.1f, 1})->SetText("Ad");
    auto* close = Child(card, "Close", {1, 1}, {1, 1}, {-40, -40}, {120, 120}, {1, 1});
    Fill(close, {0.15f, 0.15f, 0.18f, 0.95f});
    close->AddComponent<eng::Button>()->onClick.AddListener(this, [this] { PressClose(); });
    closeLabel_ = Label(Child(close, "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}), 56, {1, 1, 1, 1});
    close_ = close;
    auto* bar = Child(card, "Progress", {0.5f, 0}, {0.5f, 0}, {0, 80}, {900, 36});
    Fill(bar, {0.25f, 0.25f, 0.3f, 1}, false);
    auto* fill = Child(bar, "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    progressFill_ = Fill(fill, {0.35f, 0.85f, 0.45f, 1}, false);
    // Filled horizontally, so Refresh only has to pass the share watched, from 0 to 1.
    progressFill_->type = eng::Image::Type::Filled;
    progressFill_->fillMethod = eng::Image::FillMethod::Horizontal;
    progressLabel_ = Label(Child(bar, "Text", {0, 0}, {1, 1}, {0, 44}, {0, 0}), 34, {1, 1, 1, 1});
    progressBar_ = bar;
    card->SetActive(false);
    card_ = card;
}

void HouseAdOverlay::Present(AdFormat format, const std::string& unit, const Creative& creative, double countdown,
                             double rewardedLength) {
    Ensure()->ShowCard(format, unit, creative, countdown, rewardedLength);
}

void HouseAdOverlay::ShowCard(AdFormat format, const std::string& unit, const Creative& creative, double countdown,
                              double rewardedLength) {
    // Everything left from the previous card is overwritten before Refresh reads it. The unit and
    // creative are copied because the close, click and reward reports need them long after this
    // call.
    format_ = format;
    unit_ = unit;
    creative_ = creative;
    remainingCountdown_ = countdown;
    rewardedLength_ = format == AdFormat::Rewarded ? rewardedLength : 0;
    watched_ = 0;
    rewardGranted_ = false;
    cardShowing_ = true;
    auto sprite = Picture(creative.card);
    picture_->SetSprite(sprite);
    // Without a sprite the image would show as a white block, so its alpha goes to 0.
    picture_->SetColor({1, 1, 1, sprite ? 1.0f : 0.0f});
    title_->SetText(sprite ? "" : creative.title);  // the picture carries its own title
    tagline_->SetText(creative.tagline);
    card_->SetActive(true);
    // Sets the countdown and bar at once; otherwise the previous card's texts could stay until the
    // next Update.
    Refresh();
    if (HouseAds* b = Backend()) b->ReportDisplayed(format, unit, creative);
}

bool HouseAdOverlay::bannerShowing() const { return banner_ && banner_->activeSelf(); }

// Stops early both during the countdown and once the card is closed, so each card is reported
// closed at most once. With a countdown of 3 and a rewarded length of 5, a press after 4 seconds
// closes the card without a reward, since Update stops adding to `watched_`.
void HouseAdOverlay::PressClose() {
    if (!closeAvailable()) return;
    cardShowing_ = false;
    card_->SetActive(false);
    if (HouseAds* b = Backend()) b->ReportClosed(format_, unit_, creative_);
}

// Reports a click for each press and leaves the card open.
void HouseAdOverlay::PressPicture() {
    if (cardShowing_)
        if (HouseAds* b = Backend()) b->ReportClicked(format_, unit_, creative_);
}

void HouseAdOverlay::Update() {
    const double dt = eng::Time::unscaledDeltaTime;
    if (cardShowing_) {
        remainingCountdown_ = std::max(0.0, remainingCountdown_ - dt);
        if (format_ == AdFormat::Rewarded && !rewardGranted_) {
            // Capped at the full length so that progress() stops at 1.
            watched_ = std::min(rewardedLength_, watched_ + dt);
            if (watched_ >= rewardedLength_) {
                // Set with the report, so later frames of the same card don't grant the reward
                // again.
                rewardGranted_ = true;
                if (HouseAds* b = Backend()) b->ReportReward(unit_, creative_);
            }
        }
        Refresh();
    }
    RefreshBanner();
}

void HouseAdOverlay::OnDestroy() {
    // Gives the strip's space back to the game, since no further Update will do it.
    if (banner_ && banner_->activeSelf()) eng::Screen::SetCoveredBottom(0);
}

void HouseAdOverlay::Refresh() {
    const bool canClose = remainingCountdown_ <= 0;
    // Rounded up, so 2.1 seconds left reads 3 and 0.4 reads 1; the number gives way to the close
    // mark just when closeAvailable() turns true.
    closeLabel_->SetText(canClose ? "\xC3\x97" : std::to_string(int(std::ceil(remainingCountdown_))));
    const bool rewarded = format_ == AdFormat::Rewarded;
    progressBar_->SetActive(rewarded);
    if (rewarded) {
        progressFill_->SetFillAmount(progress());
        const int left = int(std::ceil(rewardedLength_ - watched_));
        progressLabel_->SetText(rewardGranted_ ? "Reward granted" : "Reward in " + std::to_string(left) + " s");
    }
}

void HouseAdOverlay::RefreshBanner() {
    HouseAds* b = Backend();
    // Taken as a copy, so the rest of this method works on one consistent state even if the worker
    // finishes a load meanwhile.
    const HouseAds::BannerState state = b ? b->Banner() : HouseAds::BannerState{};
    const bool show = state.loaded && state.visible;
    if (banner_->activeSelf() != show) banner_->SetActive(show);
    // The strip the game must keep its controls clear of, in screen pixels.
    int covered = 0;
    if (show)
        if (auto* rt = banner_->GetComponent<eng::RectTransform>(); rt && rt->canvas()) {
            eng::Vec2 corners[4];
            rt->GetCanvasCorners(corners);
            const eng::RectTransform* root = gameObject()->GetComponent<eng::RectTransform>();
            const float canvasHeight = root ? root->size().y : 0;
            // Scales the strip's top edge from canvas units to pixels, rounding up so that no
            // partly covered row is missed. On a canvas 1920 units high and a screen of 2400
            // pixels, a top edge at 170 gives 212.5, so 213.
            if (canvasHeight > 0) covered = int(std::ceil(corners[1].y / canvasHeight * float(eng::Screen::height())));
        }
    // Comes before the return below so that hiding the banner also sets the covered height back to
    // 0.
    if (eng::Screen::coveredBottom() != covered) eng::Screen::SetCoveredBottom(covered);
    if (!show) return;
    bannerBack_->SetColor(state.background);
    // The picture is loaded only when the creative's id changes, not on each frame, so creatives
    // need distinct ids. The background above has no such test because it can change without a new
    // load.
    if (state.creative.id != bannerCreativeId_) {
        bannerCreativeId_ = state.creative.id;
        auto sprite = Picture(state.creative.banner);
        bannerPicture_->SetSprite(sprite);
        bannerPicture_->SetColor({1, 1, 1, sprite ? 1.0f : 0.0f});
        bannerLabel_->SetText(sprite ? "" : state.creative.title);
    }
}

}  // namespace sdk::ads
