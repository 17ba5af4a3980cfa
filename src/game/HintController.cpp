/*
 * Pulses the opacity of the sprites and skeletons that sit on a set of renderer masks, and puts
 * their colours back afterwards. SetTargets collects the renderers and records their colours;
 * PlayAnimation and StopAnimation then drive one shared alpha, which OnTweenUpdate copies to each
 * target. Targets have to be set before playing, since the tweens only touch what was collected.
 */
#include "game/HintController.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace scr {

void HintController::SetTargets(const std::vector<eng::Ref<RendererMask>>& rendererMasks) {
    // A later stage's hint must not leave the earlier stage's layers half faded.
    ClearTargets();
    for (const auto& mask : rendererMasks) {
        if (!mask) continue;
        if (auto* sr = mask->gameObject()->GetComponent<eng::SpriteRenderer>()) {
            const bool known = std::any_of(spriteRenderers.begin(), spriteRenderers.end(),
                                           [sr](const auto& r) { return r.get() == sr; });
            // Masks can share a game object; the first one found records the colour, so each
            // renderer is listed once.
            if (!known) {
                spriteRenderers.emplace_back(sr);
                colorDictionary[sr->GetInstanceID()] = sr->color;
            }
        }
        if (auto* sa = mask->gameObject()->GetComponent<eng::SkeletonAnimation>()) {
            const bool known = std::any_of(skeletonAnimations.begin(), skeletonAnimations.end(),
                                           [sa](const auto& r) { return r.get() == sa; });
            if (!known) {
                skeletonAnimations.emplace_back(sa);
                // A skeleton that is still null gets no entry here, and RestoreColours falls back
                // to opaque white for it.
                if (auto* sk = sa->skeleton()) colorDictionary[sa->GetInstanceID()] = sk->color;
            }
        }
    }
}

void HintController::PlayAnimation() {
    // Both tweens write the same alpha, so a running fade-back has to end before the pulse starts.
    KillTween(stopTween);
    KillTween(mainTween);
    alpha = 1;
    mainTween = eng::Tweens::To([this] { return alpha; }, [this](float a) { alpha = a; }, 0.0f, duration)
                    .SetEase(animationCurve)
                    .SetLoops(-1, eng::LoopType::Restart)
                    .OnUpdate([this] { OnTweenUpdate(); })
                    .SetLink(this);
}

void HintController::StopAnimation() {
    RestoreColours();
    KillTween(mainTween);
    KillTween(stopTween);
    // The time shrinks with the distance left: at alpha 0.4 and duration 1, the way back to 1
    // takes (1 - 0.4) * 1 / 2 = 0.3 seconds.
    stopTween =
        eng::Tweens::To([this] { return alpha; }, [this](float a) { alpha = a; }, 1.0f, (1 - alpha) * duration / 2)
            .OnUpdate([this] { OnTweenUpdate(); })
            .SetLink(this);
}

void HintController::ClearTargets() {
    // Has to run before the lists and the dictionary are emptied, as it reads all three.
    RestoreColours();
    KillTween(mainTween);
    KillTween(stopTween);
    alpha = 1;
    spriteRenderers.clear();
    skeletonAnimations.clear();
    colorDictionary.clear();
}

void HintController::RestoreColours() {
    auto recorded = [this](int id) {
        auto it = colorDictionary.find(id);
        return it == colorDictionary.end() ? eng::Rgba(1, 1, 1, 1) : it->second;
    };
    for (const auto& sr : spriteRenderers)
        if (sr) sr->color = recorded(sr->GetInstanceID());
    for (const auto& sa : skeletonAnimations)
        if (sa && sa->skeleton()) sa->skeleton()->color = recorded(sa->GetInstanceID());
}

void HintController::KillTween(eng::Tween& tween) {
    if (tween.IsActive()) tween.Kill();
}

void HintController::OnTweenUpdate() {
    for (const auto& sr : spriteRenderers)
        if (sr) sr->color.a = alpha;
    for (const auto& sa : skeletonAnimations)
        if (sa && sa->skeleton()) sa->skeleton()->color.a = alpha;
}

void HintController::OnDestroy() {
    // The tween callbacks capture this, so neither may outlive the component.
    KillTween(mainTween);
    KillTween(stopTween);
}

void HintController::Reflect(eng::FieldVisitor& f) {
    f.Field("animationCurve", animationCurve);
    f.Field("duration", duration);
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(duration >= kMinDuration && duration <= kMaxDuration))
        f.Reject("duration", "must lie in [" + std::to_string(kMinDuration) + ", " + std::to_string(kMaxDuration) +
                                 "] seconds, got " + std::to_string(duration));
}

}  // namespace scr
