/*
 * Shows why a stroke failed: rings on the wrongly touched points, and a shake of the picture plus
 * a line of text when valid points were left. Awake hooks into the erasing controller, whose
 * failure event builds the marks and whose stroke start event clears them. Update advances one
 * clock that Apply turns into scales, alphas and offsets, and Clear undoes everything when time
 * runs out.
 */
#include "screens/StrokeFeedback.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/BindRef.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gfx/Renderer.h"
#include "engine/system/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "screens/Shake.h"

namespace scr {

namespace {
// How the marks change over the feedback's time t (0..1): the ring grows a little and
// stays fully seen for the first 40 %, then fades; the line comes in quickly and leaves
// in the last quarter.
float RingAlpha(float t) { return t < 0.4f ? 1.0f : std::max(0.0f, 1 - (t - 0.4f) / 0.6f); }
// Grows from 0.85 to 1.1 by t = 0.5 and then holds.
float RingScale(float t) { return 0.85f + 0.25f * std::min(1.0f, t * 2); }
// The smaller of two ramps wins: t = 0.05 gives 0.5 on the way in, t = 0.9 gives 0.4 on the way
// out.
float LineAlpha(float t) { return std::clamp(std::min(t / 0.1f, (1 - t) / 0.25f), 0.0f, 1.0f); }
}  // namespace

void StrokeFeedback::Awake() {
    if (!erasingController) {
        eng::Log::Warning("StrokeFeedback on \"", gameObject()->name(),
                          "\": no erasingController; failed strokes show nothing");
        return;
    }
    erasingController->StrokeFailedEvent = eng::BindRef(this, &StrokeFeedback::OnStrokeFailed);
    erasingController->StrokeStartingEvent = eng::BindRef(this, &StrokeFeedback::Clear);
    if (line) line->gameObject()->SetActive(false);
}

void StrokeFeedback::OnStrokeFailed(const StrokeFailure& failure) {
    // Must come before rest_ is read below: a shake still running would otherwise have its offset
    // stored as the new rest position, and the picture would drift.
    Clear();
    LevelController* level = game ? game->level() : nullptr;
    eng::Transform* picture = level ? &level->transform() : nullptr;
    for (const eng::Vec2& p : failure.touchedInvalidPoints) {
        auto* go = eng::GameObject::Create("KeepMark", gameObject()->scene());
        if (picture) go->transform().SetParent(picture, false);
        // Set after parenting, because the points are world positions. As children of the picture
        // the rings shake along with it.
        go->transform().SetPosition({p.x, p.y, 0});
        auto* sr = go->AddComponent<eng::SpriteRenderer>();
        sr->sprite = ringSprite;
        sr->sortingOrder = ringSortingOrder;
        rings_.emplace_back(go);
    }
    // Without a level there is no picture to move; rings then have no parent but still appear.
    shaking_ = failure.validPointsLeft > 0 && picture;
    if (shaking_) {
        picture_ = picture;
        rest_ = picture->localPosition();
    }
    lineShown_ = failure.validPointsLeft > 0 && line;
    if (lineShown_) {
        line->gameObject()->SetActive(true);
        // Placed anew each time, so a changed camera or screen size is taken into account.
        PlaceLine();
    }
    showing_ = !rings_.empty() || shaking_ || lineShown_;
    elapsed_ = 0;
    // Applies t = 0 at once, so the marks do not show a frame with their template scale and alpha.
    Apply();
}

void StrokeFeedback::PlaceLine() {
    auto* rt = line->gameObject()->GetComponent<eng::RectTransform>();
    eng::Canvas* canvas = rt ? rt->canvas() : nullptr;
    auto* canvasRect = canvas ? canvas->gameObject()->GetComponent<eng::RectTransform>() : nullptr;
    // If any of these is missing, the line keeps the position it already has.
    if (!camera || !canvasRect || eng::Screen::height() <= 0) return;
    // Anchored to the canvas' bottom edge: screen pixels up to canvas units up.
    const float screenY = camera->WorldToScreenPoint({0, lineWorldY, 0}).y;
    rt->anchorMin = rt->anchorMax = {0.5f, 0};
    // A point 480 pixels up a 1920 pixel screen lies at a quarter, so 250 units up a canvas 1000
    // units high.
    rt->anchoredPosition = {0, screenY / static_cast<float>(eng::Screen::height()) * canvasRect->size().y};
}

void StrokeFeedback::Update() {
    if (!showing_) return;
    elapsed_ += eng::Time::deltaTime;
    if (elapsed_ >= seconds) {
        Clear();
        return;
    }
    Apply();
}

void StrokeFeedback::Apply() {
    const float t = seconds > 0 ? std::clamp(elapsed_ / seconds, 0.0f, 1.0f) : 1.0f;
    for (const auto& ring : rings_) {
        // A ring can vanish early, for instance together with the picture it hangs from.
        if (!ring) continue;
        ring->transform().SetLocalScale(eng::Vec3(RingScale(t)));
        if (auto* sr = ring->GetComponent<eng::SpriteRenderer>()) sr->color.a = RingAlpha(t);
    }
    if (shaking_ && picture_) {
        // The shake runs on its own duration. Once past 1, ShakeOffset returns 0 and the picture
        // rests while the rings and line play on.
        const float s = shakeSeconds > 0 ? elapsed_ / shakeSeconds : 1.0f;
        picture_->SetLocalPosition(rest_ + eng::Vec3(ShakeOffset(s, shakeAmplitude), 0, 0));
    }
    if (lineShown_ && line) line->SetAlpha(LineAlpha(t));
}

// Can be called at any time, even with nothing showing. A new stroke triggers it too, so erasing
// starts with the picture back at rest.
void StrokeFeedback::Clear() {
    for (const auto& ring : rings_)
        if (ring) {
            ring->SetActive(false);  // off this frame already; destroyed at its end
            eng::Destroy(ring.get());
        }
    rings_.clear();
    // Has to run before shaking_ and picture_ are reset, as both are needed to put the picture
    // back.
    if (shaking_ && picture_) picture_->SetLocalPosition(rest_);
    shaking_ = false;
    picture_.reset();
    // The activeSelf test also hides a line that was switched on from elsewhere.
    if (line && (lineShown_ || line->gameObject()->activeSelf())) {
        line->SetAlpha(0);
        line->gameObject()->SetActive(false);
    }
    lineShown_ = false;
    showing_ = false;
}

std::vector<eng::Vec2> StrokeFeedback::RingPositions() const {
    std::vector<eng::Vec2> out;
    for (const auto& ring : rings_)
        if (ring) out.emplace_back(ring->transform().position());
    return out;
}

void StrokeFeedback::Reflect(eng::FieldVisitor& f) {
    f.Field("erasingController", erasingController);
    f.Field("game", game);
    f.Field("ringSprite", ringSprite);
    f.Field("ringSortingOrder", ringSortingOrder);
    f.Field("line", line);
    f.Field("camera", camera);
    f.Field("lineWorldY", lineWorldY);
    f.Field("seconds", seconds);
    f.Field("shakeAmplitude", shakeAmplitude);
    f.Field("shakeSeconds", shakeSeconds);
}

void RegisterStrokeFeedback() { eng::ComponentRegistry::Register<StrokeFeedback>("StrokeFeedback"); }

}  // namespace scr
