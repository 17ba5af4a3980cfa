#include "game/HintController.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace scr {

void HintController::SetTargets(const std::vector<eng::Ref<RendererMask>>& rendererMasks) {
    colorDictionary.clear();
    for (const auto& mask : rendererMasks) {
        if (!mask) continue;
        if (auto* sr = mask->gameObject()->GetComponent<eng::SpriteRenderer>()) {
            spriteRenderers.emplace_back(sr);
            colorDictionary[sr->GetInstanceID()] = sr->color;
        }
        if (auto* sa = mask->gameObject()->GetComponent<eng::SkeletonAnimation>()) {
            skeletonAnimations.emplace_back(sa);
            if (auto* sk = sa->skeleton()) colorDictionary[sa->GetInstanceID()] = sk->color;
        }
    }
}

void HintController::PlayAnimation() {
    KillTween(stopTween);
    alpha = 1;
    mainTween = eng::Tweens::To([this] { return alpha; }, [this](float a) { alpha = a; }, 0.0f, duration)
                    .SetEase(animationCurve)
                    .SetLoops(-1, eng::LoopType::Restart)
                    .OnUpdate([this] { OnTweenUpdate(); })
                    .SetLink(this);
}

void HintController::StopAnimation() {
    auto recorded = [this](int id) {
        auto it = colorDictionary.find(id);
        return it == colorDictionary.end() ? eng::Rgba(1, 1, 1, 1) : it->second;
    };
    for (const auto& sr : spriteRenderers)
        if (sr) sr->color = recorded(sr->GetInstanceID());
    for (const auto& sa : skeletonAnimations)
        if (sa && sa->skeleton()) sa->skeleton()->color = recorded(sa->GetInstanceID());
    KillTween(mainTween);
    stopTween = eng::Tweens::To([this] { return alpha; }, [this](float a) { alpha = a; }, 1.0f,
                                (1 - alpha) * duration / 2)
                    .OnUpdate([this] { OnTweenUpdate(); })
                    .SetLink(this);
}

void HintController::ClearTargets() {
    spriteRenderers.clear();
    skeletonAnimations.clear();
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
    KillTween(mainTween);
    KillTween(stopTween);
}

void HintController::Reflect(eng::FieldVisitor& f) {
    f.Field("animationCurve", animationCurve);
    f.Field("duration", duration);
}

}  // namespace scr
